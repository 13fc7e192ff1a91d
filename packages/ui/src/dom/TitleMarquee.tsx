import type { CSSProperties, ElementType } from "react";

/** Seconds for one walk of a title: longer titles walk longer, within bounds that stay readable. */
export function marqueeDuration(title: string): number {
  const seconds = Math.min(7, Math.max(3.5, title.length * 0.11));
  return Math.round(seconds * 10) / 10;
}

export function TitleMarquee({
  title,
  as: Tag = "h3",
  className,
}: {
  title: string;
  as?: ElementType;
  className?: string;
}) {
  return (
    <Tag className={className ? `title-marquee ${className}` : "title-marquee"} title={title}>
      <span
        className="title-marquee-run"
        style={{ "--title-marquee-duration": `${marqueeDuration(title)}s` } as CSSProperties}
      >
        <bdi>{title}</bdi>
      </span>
    </Tag>
  );
}
