import { useEffect } from "react";
import { m } from "motion/react";
import { toPersianDigits } from "../format/format";
import { ChevronLeftIcon, ChevronRightIcon } from "../icons/icons";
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

  return (
    <Lightbox title={shot.alt || uiTexts.fullscreen} onClose={onClose}>
      <m.div
        className="relative aspect-video"
        style={{ width: "min(94vw, calc((100vh - 8rem) * 16 / 9))" }}
        initial={{ opacity: 0, scale: 0.96 }}
        animate={{ opacity: 1, scale: 1 }}
        transition={{ duration: 0.2 }}
      >
        <img src={shot.src} alt={shot.alt} className="size-full object-contain" />
      </m.div>
      {many && (
        <div className="flex items-center gap-4 text-white/90">
          <button
            type="button"
            aria-label={uiTexts.previousShot}
            onClick={previous}
            className="rounded-full p-2 hover:bg-white/10"
          >
            <ChevronRightIcon className="size-6" />
          </button>
          <span dir="ltr">
            {toPersianDigits(current + 1)} / {toPersianDigits(shots.length)}
          </span>
          <button
            type="button"
            aria-label={uiTexts.nextShot}
            onClick={next}
            className="rounded-full p-2 hover:bg-white/10"
          >
            <ChevronLeftIcon className="size-6" />
          </button>
        </div>
      )}
    </Lightbox>
  );
}
