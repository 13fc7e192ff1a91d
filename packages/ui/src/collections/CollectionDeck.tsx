import { useEffect, useRef, useState, type CSSProperties, type MouseEvent } from "react";
import { m } from "motion/react";
import { CoverArt } from "../art/CoverArt";
import type { Collection } from "../contract/catalog";
import { displayTitle, formatMoney, toPersianDigits } from "../format/format";
import { useGlare } from "../hooks/hooks";
import { CartIcon, PackageIcon } from "../icons/icons";
import { usePlatform } from "../platform/PlatformProvider";
import { cx } from "../primitives/cx";
import { uiTexts as T } from "../texts";
import { cartLineOf } from "../cards/cartLine";
import { bundlePercent, bundleTotals } from "./bundle";

const DEAL_MS = 1000;
const DEFAULT_COLOR = "#6d28d9";

/** Where the cover at `seat` lies in the fan (seat 0 in front, the others to alternating sides). */
export function seatTransform(seat: number, hovered: boolean): string {
  if (seat === 0) return "translate(0px, 0px) rotate(0deg) scale(1)";
  const side = seat % 2 === 1 ? 1 : -1;
  const rank = Math.ceil(seat / 2) - 1;
  const [angle, dx, dy, scale] = hovered
    ? [side * (8 + 4 * rank), -side * (30 + 16 * rank), -(22 + 9 * rank), 0.99 - 0.035 * rank]
    : [side * (3.5 + 3 * rank), -side * (16 + 12 * rank), -(10 + 7 * rank), 0.965 - 0.03 * rank];
  return `translate(${dx}px, ${dy}px) rotate(${angle}deg) scale(${Math.round(scale * 1000) / 1000})`;
}

/** A product's name without its subtitle: the display title up to its first dash. */
const shortName = (p: Collection["products"][number]) => displayTitle(p).split("—")[0]!.trim();

/** The headline of a bundle: its size and, when it saves, by how much when bought together. */
export function bundleLine(count: number, full: number, discounted: number): string {
  const size = `${toPersianDigits(count)} فارسی‌ساز`;
  const { percent, over } = bundlePercent(full, discounted);
  if (percent === 0) return size;
  return `${size} رو با ${over ? "بیش از " : ""}${toPersianDigits(percent)} درصد تخفیف با هم بخر`;
}

/**
 * Deals the front card every 3 to 6 seconds while the deck is on screen: the old front card plays
 * its deal and stays on top for a second before it goes to the back.
 */
function useDealing(count: number) {
  const ref = useRef<HTMLDivElement>(null);
  const [front, setFront] = useState(0);
  const [dealt, setDealt] = useState<number | null>(null);
  const [live, setLive] = useState(false);
  const frontRef = useRef(0);
  useEffect(() => {
    const el = ref.current;
    if (count < 2 || !el || typeof IntersectionObserver === "undefined") return;
    let next: ReturnType<typeof setTimeout> | undefined;
    let settle: ReturnType<typeof setTimeout> | undefined;
    const schedule = () => {
      next = setTimeout(
        () => {
          const old = frontRef.current % count;
          frontRef.current = (old + 1) % count;
          setFront(frontRef.current);
          setDealt(old);
          clearTimeout(settle);
          settle = setTimeout(() => setDealt(null), DEAL_MS);
          schedule();
        },
        3000 + Math.random() * 3000,
      );
    };
    const observer = new IntersectionObserver(([entry]) => {
      clearTimeout(next);
      const visible = entry?.isIntersecting ?? false;
      setLive(visible);
      if (visible) schedule();
    });
    observer.observe(el);
    return () => {
      observer.disconnect();
      clearTimeout(next);
      clearTimeout(settle);
    };
  }, [count]);
  return { ref, front: count > 0 ? front % count : 0, dealt, live };
}

/** One bundle as a fanned deck of its covers, its totals and a button that adds all of it. */
export function CollectionDeck({ collection, tall = false }: { collection: Collection; tall?: boolean }) {
  const { addToCart } = usePlatform();
  const { products } = collection;
  const n = products.length;
  const { ref, front, dealt, live } = useDealing(n);
  const glare = useGlare();
  const { full, discounted } = bundleTotals(collection);
  const color = products[0]?.coverColor || DEFAULT_COLOR;

  const addAll = (event: MouseEvent<HTMLButtonElement>) => {
    const { left, top, width, height } = event.currentTarget.getBoundingClientRect();
    addToCart(products.map(cartLineOf), {
      origin: { left, top, width, height },
      color,
      message: T.bundleAdded,
    });
  };

  return (
    <article
      ref={ref}
      className={cx(
        "collection-deck glass group relative flex overflow-hidden rounded-[var(--radius-3xl)] p-5",
        tall ? "min-h-[22rem]" : "min-h-[18rem]",
      )}
      onPointerMove={glare.onPointerMove}
      onPointerLeave={glare.onPointerLeave}
      data-collection={collection.id}
      data-front={front}
      data-dealing={live ? "" : undefined}
    >
      {glare.enabled && (
        <m.div
          aria-hidden="true"
          className="pointer-events-none absolute inset-0"
          style={{ background: glare.glareBg }}
        />
      )}
      <div className="deck-fan relative w-[42%] shrink-0" aria-hidden="true">
        {products.map((p, i) => {
          // The dealt card keeps its place in front until its deal has played.
          const seat = i === dealt ? 0 : (i - front + n) % n;
          return (
            <div
              key={p.id}
              className={cx(
                "deck-seat absolute inset-x-0 bottom-0 mx-auto",
                tall ? "w-[min(72%,11rem)]" : "w-[min(72%,9rem)]",
                i === dealt && "deck-dealing",
              )}
              style={
                {
                  "--rest": seatTransform(seat, false),
                  "--hover": seatTransform(seat, true),
                  zIndex: i === dealt ? 8 : 7 - seat,
                } as CSSProperties
              }
              data-seat={seat}
            >
              <CoverArt
                color={p.coverColor}
                image={p.poster ?? p.banner}
                className="aspect-[2/3] rounded-[var(--radius-2xl)] shadow-[var(--elev-glow)]"
              />
              {seat > 0 && <span className="absolute inset-0 rounded-[var(--radius-2xl)] bg-black/55" />}
            </div>
          );
        })}
      </div>
      <div
        key={dealt === null ? "still" : `deal-${front}`}
        className={cx(
          "relative flex min-w-0 flex-1 flex-col gap-2 ps-4",
          dealt !== null && "deck-overlay-deal",
        )}
      >
        <span
          className="inline-flex w-fit items-center gap-1.5 rounded-full px-2.5 py-1 text-xs font-semibold"
          style={{ background: `color-mix(in oklch, ${color} 24%, transparent)`, color: "var(--text)" }}
        >
          <PackageIcon className="size-4" style={{ color }} />
          {T.bundleChip}
        </span>
        <span className="flex gap-1" aria-hidden="true">
          {products.map((p, i) => (
            <span
              key={p.id}
              className={cx(
                "h-1.5 rounded-full transition-all",
                i === front ? "w-5 bg-white" : "w-1.5 bg-white/35",
              )}
            />
          ))}
        </span>
        <h3 className="text-lg font-extrabold" dir="auto">
          {collection.title}
        </h3>
        <span className="relative block h-5 text-sm text-[var(--text-muted)]">
          {products.map((p, i) => (
            <span
              key={p.id}
              className={cx(
                "absolute inset-0 truncate transition-opacity duration-500",
                i === front ? "opacity-100" : "opacity-0",
              )}
              aria-hidden={i !== front}
            >
              <bdi>{shortName(p)}</bdi>
            </span>
          ))}
        </span>
        <p className="text-sm" data-bundle-line="">
          {bundleLine(n, full, discounted)}
        </p>
        <p className="mt-auto flex items-baseline gap-2" data-bundle-totals="">
          <strong className="text-lg">{formatMoney({ amount: discounted })}</strong>
          {discounted < full && (
            <s className="text-sm text-[var(--text-faint)]">{formatMoney({ amount: full })}</s>
          )}
        </p>
        <button
          type="button"
          onClick={addAll}
          className="inline-flex h-10 w-fit items-center gap-2 rounded-[var(--radius-control)] bg-white px-4 text-sm font-bold text-[#14101f] hover:bg-white/90"
        >
          <CartIcon className="size-4" />
          {T.bundleAdd}
        </button>
      </div>
    </article>
  );
}
