import { useState } from "react";
import {
  ChevronLeftIcon,
  ChevronRightIcon,
  CoverArt,
  cx,
  ExternalLink,
  FullscreenIcon,
  MarkdownGallery,
  PlayIcon,
  toPersianDigits,
} from "@mavlet/ui";
import type { Image, Video } from "@mavlet/ui/contract";
import { Section } from "../ProductSections";
import { wrapIndex } from "./mediaTime";
import { galleryTexts as T } from "./texts";
import { outsideLinks, VideoPlayer } from "./VideoPlayer";

type Slide = { kind: "video"; video: Video } | { kind: "image"; image: Image | null };

export interface ProductGalleryProps {
  shots: Image[];
  videos: Video[];
  banner: Image | null;
  poster: Image | null;
  coverColor: string;
}

/** Videos first, then screenshots; with neither, the product's wide picture alone. */
export function gallerySlides({
  shots,
  videos,
  banner,
  poster,
}: Omit<ProductGalleryProps, "coverColor">): Slide[] {
  const slides: Slide[] = [
    ...videos.map((video) => ({ kind: "video" as const, video })),
    ...shots.map((image) => ({ kind: "image" as const, image })),
  ];
  return slides.length > 0 ? slides : [{ kind: "image", image: banner ?? poster }];
}

const arrow =
  "absolute top-1/2 z-[2] grid size-10 -translate-y-1/2 place-items-center rounded-full bg-black/50 text-white hover:bg-black/70";

/** The media at the top of the product page: a slide show, its thumbnails and a full-window viewer. */
export function ProductGallery(props: ProductGalleryProps) {
  const { coverColor } = props;
  const slides = gallerySlides(props);
  const wide = props.banner ?? props.poster;
  const [index, setIndex] = useState(0);
  const [playing, setPlaying] = useState<string | null>(null);
  const [failed, setFailed] = useState<ReadonlySet<string>>(new Set());
  const [viewer, setViewer] = useState(false);
  const current = Math.min(index, slides.length - 1);
  const slide = slides[current]!;
  const many = slides.length > 1;
  // A player belongs to its slide: choosing another one stops it.
  const select = (i: number) => {
    setIndex(i);
    setPlaying(null);
  };
  const step = (by: number) => select(wrapIndex(current, by, slides.length));
  const videoPlaying = slide.kind === "video" && playing === slide.video.id;

  return (
    <Section id="gallery" className="gap-3">
      <div className="relative overflow-hidden rounded-[var(--radius-3xl)]" data-gallery-slide={current}>
        {slide.kind === "video" && videoPlaying && slide.video.directUrl ? (
          <VideoPlayer
            key={slide.video.id}
            src={slide.video.directUrl}
            poster={wide?.src}
            title={slide.video.title}
            youtubeUrl={slide.video.youtubeUrl}
            aparatUrl={slide.video.aparatUrl}
            onClose={() => setPlaying(null)}
            onError={() => {
              setFailed((f) => new Set(f).add(slide.video.id));
              setPlaying(null);
            }}
          />
        ) : slide.kind === "video" ? (
          <div className="relative">
            <CoverArt
              color={coverColor}
              image={wide}
              className="aspect-video"
              sizes="(max-width: 64rem) 100vw, 52vw"
              eager
            />
            <div className="absolute inset-0 flex flex-col items-center justify-center gap-3 bg-black/40 p-4 text-center text-white">
              <p className="text-legible text-lg font-bold">{slide.video.title}</p>
              {slide.video.directUrl && !failed.has(slide.video.id) && (
                <button
                  type="button"
                  aria-label={T.playVideo(slide.video.title)}
                  onClick={() => setPlaying(slide.video.id)}
                  className="grid size-16 place-items-center rounded-full bg-[var(--primary)] text-white shadow-[var(--elev-glow)] hover:bg-[var(--primary-hover)]"
                >
                  <PlayIcon className="size-7" />
                </button>
              )}
              {failed.has(slide.video.id) && <p className="text-sm text-[var(--warning)]">{T.videoFailed}</p>}
              <div className="flex flex-wrap justify-center gap-2 text-sm">
                {outsideLinks(slide.video).map(({ url, label }) => (
                  <ExternalLink
                    key={url}
                    href={url}
                    className="glass rounded-[var(--radius-control)] px-3 py-1.5"
                  >
                    {label}
                  </ExternalLink>
                ))}
              </div>
            </div>
          </div>
        ) : (
          <div className="relative">
            <CoverArt
              color={coverColor}
              image={slide.image}
              className="aspect-video"
              sizes="(max-width: 64rem) 100vw, 52vw"
              eager
            />
            {slide.image && (
              <button
                type="button"
                aria-label={T.fullscreenView}
                title={T.fullscreenView}
                onClick={() => setViewer(true)}
                className="absolute bottom-3 start-3 grid size-10 place-items-center rounded-full bg-black/50 text-white hover:bg-black/70"
              >
                <FullscreenIcon className="size-5" />
              </button>
            )}
          </div>
        )}
        {many && !videoPlaying && (
          <>
            <button
              type="button"
              aria-label={T.previous}
              onClick={() => step(-1)}
              className={cx(arrow, "start-3")}
            >
              <ChevronRightIcon className="size-5" />
            </button>
            <button type="button" aria-label={T.next} onClick={() => step(1)} className={cx(arrow, "end-3")}>
              <ChevronLeftIcon className="size-5" />
            </button>
            <span
              className="absolute end-3 top-3 z-[2] rounded-full bg-black/55 px-2 py-0.5 text-xs text-white"
              dir="ltr"
              data-gallery-counter=""
            >
              {toPersianDigits(current + 1)} / {toPersianDigits(slides.length)}
            </span>
          </>
        )}
      </div>
      {many && (
        <div className="no-scrollbar flex gap-2 overflow-x-auto pb-1" aria-label={T.gallery}>
          {slides.map((s, i) => {
            const label =
              s.kind === "video"
                ? T.videoChoice(s.video.title)
                : T.imageChoice(toPersianDigits(i + 1 - props.videos.length));
            return (
              <button
                key={s.kind === "video" ? `v-${s.video.id}` : `i-${s.image?.id ?? i}`}
                type="button"
                aria-label={label}
                aria-current={i === current ? "true" : undefined}
                onClick={() => select(i)}
                className={cx(
                  "relative w-28 shrink-0 overflow-hidden rounded-[var(--radius-control)] border-2",
                  i === current
                    ? "border-[var(--primary)]"
                    : "border-transparent opacity-70 hover:opacity-100",
                )}
              >
                <CoverArt
                  color={coverColor}
                  image={s.kind === "video" ? wide : s.image}
                  className="aspect-video"
                  sizes="7rem"
                  glyph={false}
                />
                {s.kind === "video" && (
                  <span className="absolute inset-0 grid place-items-center bg-black/30 text-white">
                    <PlayIcon className="size-5" />
                  </span>
                )}
              </button>
            );
          })}
        </div>
      )}
      {viewer && (
        <MarkdownGallery
          shots={slides.map((s) =>
            s.kind === "video"
              ? { src: wide?.src ?? "", alt: s.video.title }
              : { src: s.image?.src ?? "", alt: s.image?.alt ?? "" },
          )}
          index={current}
          onIndex={select}
          onClose={() => setViewer(false)}
        />
      )}
    </Section>
  );
}
