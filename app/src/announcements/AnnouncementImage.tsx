import { useState } from "react";
import { MarkdownGallery, cx, uiTexts } from "@mavlet/ui";

// A web address, or a picture carried in the reply itself; nothing else becomes an image source.
const IMAGE_SOURCE = /^(https?:\/\/|data:image\/)/i;

/** The announcement's picture as an element of its own, optionally opening full screen. */
export function AnnouncementImage({
  src,
  alt,
  zoomable = false,
  className,
}: {
  src: string;
  alt: string;
  zoomable?: boolean;
  className?: string;
}) {
  const [open, setOpen] = useState(false);
  if (!IMAGE_SOURCE.test(src.trim())) return null;
  const image = (
    <img
      src={src.trim()}
      alt={alt}
      className={cx("w-full rounded-[var(--radius-2xl)] object-cover", className)}
    />
  );
  if (!zoomable) return image;
  return (
    <figure className="relative" data-announcement-image="">
      {image}
      <button
        type="button"
        aria-label={uiTexts.fullscreen}
        className="absolute inset-0 cursor-zoom-in"
        onClick={() => setOpen(true)}
      />
      {open && (
        <MarkdownGallery
          shots={[{ src: src.trim(), alt }]}
          index={0}
          onIndex={() => {}}
          onClose={() => setOpen(false)}
        />
      )}
    </figure>
  );
}
