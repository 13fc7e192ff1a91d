import { Fragment, useState, type ReactNode } from "react";
import { releaseImageOnUnmount } from "../dom/releaseImage";
import { ExternalLink } from "../links/ExternalLink";
import { useMounted } from "../hooks/hooks";
import { ImageIcon } from "../icons/icons";
import { uiTexts } from "../texts";
import { cx } from "../primitives/cx";
import { MarkdownGallery, type GalleryShot } from "./MarkdownGallery";
import { parseBlocks, type Block, type Inline } from "./parse";

function MarkdownImage({
  src,
  alt,
  shot,
  onOpen,
  block,
}: {
  src: string;
  alt: string;
  shot: number | null;
  onOpen: ((shot: number) => void) | null;
  block: boolean;
}) {
  const [failed, setFailed] = useState(false);
  const mounted = useMounted();
  if (failed) {
    return (
      <span className="md-image-failed inline-flex items-center gap-2 rounded-[var(--radius-control)] border border-dashed px-3 py-2 text-sm text-[var(--text-muted)]">
        <ImageIcon className="size-4" />
        {alt ? uiTexts.imageFailedWithAlt + alt : uiTexts.imageFailed}
      </span>
    );
  }
  return (
    <span className={cx("relative", block ? "block" : "inline-block")}>
      <img
        ref={releaseImageOnUnmount}
        src={src}
        alt={alt}
        loading="lazy"
        decoding="async"
        onError={() => setFailed(true)}
        className="max-w-full rounded-[var(--radius-control)]"
      />
      {onOpen && shot !== null && (
        <button
          type="button"
          aria-label={uiTexts.fullscreen}
          className="absolute inset-0 cursor-zoom-in"
          onClick={() => mounted && onOpen(shot)}
        />
      )}
    </span>
  );
}

interface RenderContext {
  shots: GalleryShot[];
  onOpen: ((shot: number) => void) | null;
}

function renderInline(nodes: Inline[], ctx: RenderContext): ReactNode {
  return nodes.map((node, i) => {
    switch (node.t) {
      case "text":
        return <Fragment key={i}>{node.text}</Fragment>;
      case "image": {
        const shot = ctx.onOpen ? ctx.shots.push({ src: node.src, alt: node.alt }) - 1 : null;
        return (
          <MarkdownImage
            key={i}
            src={node.src}
            alt={node.alt}
            shot={shot}
            onOpen={ctx.onOpen}
            block={false}
          />
        );
      }
      case "color":
        return (
          <span key={i} className="md-color" style={{ color: node.color }}>
            {renderInline(node.children, ctx)}
          </span>
        );
      case "link":
        return (
          <ExternalLink
            key={i}
            href={node.href}
            className="text-[var(--primary)] underline-offset-4 hover:underline"
          >
            {node.text}
          </ExternalLink>
        );
      case "bold":
        return <strong key={i}>{renderInline(node.children, ctx)}</strong>;
      case "italic":
        return <em key={i}>{renderInline(node.children, ctx)}</em>;
      case "strike":
        return <s key={i}>{renderInline(node.children, ctx)}</s>;
      case "underline":
        return <u key={i}>{renderInline(node.children, ctx)}</u>;
      case "code":
        return (
          <code key={i} dir="ltr" className="rounded bg-white/5 px-1 font-mono text-[0.9em]">
            {node.text}
          </code>
        );
    }
  });
}

const HEADINGS = { 1: "h3", 2: "h4", 3: "h5" } as const;

function renderBlock(block: Block, i: number, ctx: RenderContext): ReactNode {
  switch (block.t) {
    case "heading": {
      const Tag = HEADINGS[block.level];
      return <Tag key={i}>{renderInline(block.children, ctx)}</Tag>;
    }
    case "figure": {
      const shot = ctx.onOpen ? ctx.shots.push({ src: block.src, alt: block.alt }) - 1 : null;
      return (
        <figure key={i}>
          <MarkdownImage src={block.src} alt={block.alt} shot={shot} onOpen={ctx.onOpen} block />
          {block.alt && <figcaption>{block.alt}</figcaption>}
        </figure>
      );
    }
    case "paragraph":
      return <p key={i}>{renderInline(block.children, ctx)}</p>;
    case "list": {
      const Tag = block.ordered ? "ol" : "ul";
      return (
        <Tag key={i}>
          {block.items.map((item, j) => (
            <li key={j}>{renderInline(item, ctx)}</li>
          ))}
        </Tag>
      );
    }
  }
}

/** Renders a service text of the markdown dialect as elements; with `zoomable` images open full screen. */
export function MarkdownView({
  source,
  zoomable = false,
  className,
}: {
  source: string;
  zoomable?: boolean;
  className?: string;
}) {
  const [open, setOpen] = useState<number | null>(null);
  const ctx: RenderContext = { shots: [], onOpen: zoomable ? setOpen : null };
  const content = parseBlocks(source).map((block, i) => renderBlock(block, i, ctx));
  return (
    <div className={cx("markdown", className)}>
      {content}
      {zoomable && open !== null && ctx.shots.length > 0 && (
        <MarkdownGallery shots={ctx.shots} index={open} onIndex={setOpen} onClose={() => setOpen(null)} />
      )}
    </div>
  );
}
