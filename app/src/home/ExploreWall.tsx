import type { CSSProperties, PointerEvent } from "react";
import { m, useReducedMotion, useSpring } from "motion/react";
import {
  ArrowLeftIcon,
  CompassIcon,
  CoverArt,
  LayersIcon,
  Pill,
  SparkleIcon,
  TitleMarquee,
  cx,
  driftSteps,
  formatMoney,
  isAvailable,
  packTitle,
  platformLabel,
  primaryPill,
  usePlatform,
} from "@mavlet/ui";
import type { Product } from "@mavlet/ui/contract";
import { byBadge, wallStride } from "./select";
import { SectionHeader } from "./SectionHeader";
import { homeTexts as T } from "./texts";

const COLUMNS = 6;
const TILES = 8;
const DURATIONS = [34, 44, 38, 48, 41, 52];
// Columns 1 and 2 always; each further one once the wall is wide enough for it.
const SHOWN_FROM = [
  "",
  "",
  "@min-[48rem]:flex",
  "@min-[64rem]:flex",
  "@min-[80rem]:flex",
  "@min-[96rem]:flex",
];
const LIGHT = { stiffness: 140, damping: 22, mass: 0.5 };

function WallTile({ product: p, banner, copy }: { product: Product; banner: boolean; copy: boolean }) {
  const { Link, routes } = usePlatform();
  const title = packTitle(p);
  const pill = primaryPill(p);
  const platform = platformLabel(p.category, p.categoryLabel);
  return (
    <Link
      to={routes.product(p)}
      aria-label={title}
      className={cx(
        "wall-tile group relative block overflow-hidden rounded-[var(--radius-2xl)]",
        banner && "wall-banner",
      )}
      style={{ "--cover": p.coverColor } as CSSProperties}
      {...(copy ? { tabIndex: -1 } : {})}
    >
      <CoverArt color={p.coverColor} image={p.poster ?? p.banner} sizes="10rem" className="size-full" />
      {banner && (
        <span className="wall-wide absolute inset-0">
          <CoverArt color={p.coverColor} image={p.banner ?? p.poster} sizes="20rem" className="size-full" />
        </span>
      )}
      <span aria-hidden="true" className="wall-shade absolute inset-0" />
      <span className="absolute inset-x-2 top-2 flex items-start justify-between gap-1">
        {pill ? <Pill text={pill} className="art-pill" /> : <span />}
        <span
          title={T.platform(platform)}
          className="rounded-full bg-black/50 px-2 py-0.5 text-[0.6875rem] text-white"
        >
          {platform}
        </span>
      </span>
      <span className="wall-caption absolute inset-x-2 bottom-2 flex items-end gap-2">
        <span className="min-w-0 flex-1">
          <TitleMarquee title={title} as="span" className="block text-sm font-bold text-white" />
          {isAvailable(p) && <span className="text-xs text-white/85">{formatMoney(p.price)}</span>}
        </span>
        <span className="grid size-7 shrink-0 place-items-center rounded-full bg-white/15">
          <ArrowLeftIcon className="size-4" />
        </span>
      </span>
    </Link>
  );
}

/** Six drifting columns of posters over a band wider than the page, with a light under the pointer. */
export function ExploreWall({ products }: { products: Product[] }) {
  const reduced = useReducedMotion() ?? false;
  const x = useSpring(0, LIGHT);
  const y = useSpring(0, LIGHT);
  const sorted = byBadge(products);
  const n = sorted.length;
  if (n < 5) return null;
  const j = wallStride(n);
  const follow = (event: PointerEvent<HTMLDivElement>) => {
    const box = event.currentTarget.getBoundingClientRect();
    x.set(event.clientX - box.left - 120);
    y.set(event.clientY - box.top - 120);
  };
  return (
    <section
      className="home-section section-rise wall-section"
      data-snap-section=""
      data-snap-offset="0"
      data-section="wall"
    >
      <SectionHeader
        icon={<LayersIcon />}
        from="var(--accent)"
        to="var(--coral)"
        title={
          <>
            {T.wall}
            <SparkleIcon className="size-4 text-[var(--accent)]" />
          </>
        }
        subtitle={
          <span className="hidden items-center gap-1.5 @min-[28rem]:inline-flex">
            <CompassIcon className="size-4" />
            {T.wallHint}
          </span>
        }
        storeLink="/store"
      />
      <div className="wall-band @container" onPointerMove={reduced ? undefined : follow} data-wall="">
        {!reduced && <m.span aria-hidden="true" className="wall-light" style={{ x, y }} />}
        <div className="wall-columns">
          {Array.from({ length: COLUMNS }, (_, c) => {
            const tiles = Array.from({ length: TILES }, (_, t) => ({
              p: sorted[(c + t * j) % n]!,
              banner: t % 3 === 1,
            }));
            const seconds = DURATIONS[c]!;
            return (
              <div
                key={c}
                className={cx(
                  "poster-wall-col",
                  (c + 1) % 2 === 0 ? "poster-wall-up" : "poster-wall-down",
                  c > 1 && "hidden",
                  SHOWN_FROM[c],
                )}
                style={{ "--wall-duration": `${seconds}s`, ...driftSteps(seconds) } as CSSProperties}
              >
                {tiles.map((tile, t) => (
                  <WallTile key={t} product={tile.p} banner={tile.banner} copy={false} />
                ))}
                <div className="poster-wall-dupe" aria-hidden="true">
                  {tiles.map((tile, t) => (
                    <WallTile key={t} product={tile.p} banner={tile.banner} copy />
                  ))}
                </div>
              </div>
            );
          })}
        </div>
      </div>
    </section>
  );
}
