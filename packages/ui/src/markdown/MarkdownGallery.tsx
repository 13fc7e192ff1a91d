import { useEffect } from "react";
import { m } from "motion/react";
import { toPersianDigits } from "../format/format";
import { ChevronLeftIcon, ChevronRightIcon, ImageOffIcon } from "../icons/icons";
import { cx } from "../primitives/cx";
import { Lightbox } from "../primitives/Lightbox";
import { uiTexts } from "../texts";

export interface GalleryShot {
  src: string;
  alt: string;
}

export function MarkdownGallery({
  shots,
  index,
  onIndex,
  onClose,
}: {
  shots: GalleryShot[];
  index: number;
  onIndex: (index: number) => void;
  onClose: () => void;
}) {
  const current = Math.min(index, shots.length - 1);
  const shot = shots[current]!;
  const many = shots.length > 1;
  const previous = () => onIndex((current - 1 + shots.length) % shots.length);
  const next = () => onIndex((current + 1) % shots.length);

  useEffect(() => {
    if (!many) return;
    // The page reads right to left, so the right arrow goes back and the left arrow forward.
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "ArrowRight") previous();
      else if (event.key === "ArrowLeft") next();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  });

  const arrow =
    "absolute top-1/2 z-[1] grid size-11 -translate-y-1/2 place-items-center rounded-full bg-black/55 text-white/90 hover:bg-black/75";
  return (
    <Lightbox title={shot.alt || uiTexts.fullscreen} onClose={onClose}>
      <m.div
        className="relative aspect-video"
        style={{ width: "min(94vw, calc((100vh - 8rem) * 16 / 9))" }}
        initial={{ opacity: 0, scale: 0.96 }}
        animate={{ opacity: 1, scale: 1 }}
        transition={{ duration: 0.2 }}
        data-gallery-viewer=""
      >
        {shot.src ? (
          <img src={shot.src} alt={shot.alt} className="size-full object-contain" />
        ) : (
          // A shot without a picture (a video of a product that has none) keeps its frame and
          // names itself, rather than showing the browser's broken-picture mark.
          <div
            className="grid size-full place-items-center rounded-[var(--radius-2xl)] bg-white/5 p-6 text-center text-white/80"
            data-no-picture=""
          >
            <span className="flex flex-col items-center gap-3">
              <ImageOffIcon className="size-10 text-white/40" />
              {shot.alt}
            </span>
          </div>
        )}
        {/* On either side of the picture: the previous one at the start (the right of a
            right-to-left page), the next one at the end; the counter below. */}
        {many && (
          <>
            <button
              type="button"
              aria-label={uiTexts.previousShot}
              onClick={previous}
              className={cx(arrow, "start-3")}
            >
              <ChevronRightIcon className="size-6" />
            </button>
            <button type="button" aria-label={uiTexts.nextShot} onClick={next} className={cx(arrow, "end-3")}>
              <ChevronLeftIcon className="size-6" />
            </button>
          </>
        )}
      </m.div>
      {many && (
        <span dir="ltr" className="text-white/90" data-gallery-viewer-counter="">
          {toPersianDigits(current + 1)} / {toPersianDigits(shots.length)}
        </span>
      )}
    </Lightbox>
  );
}
