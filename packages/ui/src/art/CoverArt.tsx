import type { CSSProperties } from "react";
import type { Image } from "../contract/shared";
import { releaseImageOnUnmount } from "../dom/releaseImage";
import { GamepadIcon } from "../icons/icons";
import { cx } from "../primitives/cx";

export interface CoverArtProps {
  color: string;
  image?: Image | null;
  eager?: boolean;
  sizes?: string;
  glyph?: boolean;
  className?: string;
}

/** The picture of a product: its colour field, and its picture when it has one. */
export function CoverArt({
  color,
  image,
  eager = false,
  sizes = "(max-width: 40rem) 50vw, 15rem",
  glyph = true,
  className,
}: CoverArtProps) {
  const hasPicture = Boolean(image?.src);
  return (
    <div
      className={cx("cover-art relative overflow-hidden", className)}
      style={{ "--cover": color } as CSSProperties}
    >
      <div className="cover-art-field absolute inset-0" />
      {!hasPicture && <div className="cover-art-sheen absolute inset-0" />}
      {hasPicture && image && (
        <picture>
          {image.sources.map((source) => (
            <source
              key={source.type + source.srcset}
              type={source.type}
              srcSet={source.srcset}
              sizes={sizes}
            />
          ))}
          <img
            ref={releaseImageOnUnmount}
            src={image.src}
            alt={image.alt}
            sizes={sizes}
            loading={eager ? "eager" : "lazy"}
            fetchPriority={eager ? "high" : "auto"}
            decoding="async"
            className="absolute inset-0 size-full object-cover"
          />
        </picture>
      )}
      {!hasPicture && glyph && (
        <GamepadIcon className="pointer-events-none absolute -end-[12%] -top-[10%] size-[60%] rotate-12 text-white opacity-10" />
      )}
    </div>
  );
}
