import { useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import { m, useReducedMotion } from "motion/react";
import {
  ArrowLeftIcon,
  CardCartButton,
  CoverArt,
  DiceIcon,
  LockIcon,
  PriceTag,
  StatusPills,
  TextInput,
  cx,
  displayTitle,
  isAvailable,
  packTitle,
  toPersianDigits,
  useGlare,
  usePlatform,
} from "@mavlet/ui";
import type { Product } from "@mavlet/ui/contract";
import { Lever } from "./Lever";
import {
  NONE,
  REELS,
  buildIndex,
  isCandidate,
  landedValues,
  nextPick,
  reelPool,
  type Locks,
  type PickerIndex,
  type Reel,
} from "./picker";
import { SectionHeader } from "./SectionHeader";
import { TermChips } from "./TermChips";
import { homeTexts as T } from "./texts";

const ROW = 44;

interface Spin {
  strip: string[];
  duration: number;
  id: number;
}

/** One reel's window: still on its value, or running its strip to the last row with a small overshoot. */
function ReelWindow({ value, spin }: { value: string; spin: Spin | undefined }) {
  const strip = useRef<HTMLDivElement>(null);
  const [flash, setFlash] = useState(0);
  useLayoutEffect(() => {
    const el = strip.current;
    if (!spin || !el || typeof el.animate !== "function") return;
    const end = (spin.strip.length - 1) * ROW;
    const run = el.animate(
      [
        { transform: "translateY(0)", filter: "blur(0)" },
        { filter: "blur(1.5px)", offset: 0.2 },
        { transform: `translateY(${-end - 8}px)`, filter: "blur(0.6px)", offset: 0.9 },
        { transform: `translateY(${-end}px)`, filter: "blur(0)" },
      ],
      { duration: spin.duration, easing: "cubic-bezier(.1,.72,.16,1)", fill: "forwards" },
    );
    run.finished.then(
      () => setFlash(spin.id),
      () => {},
    );
    return () => run.cancel();
  }, [spin]);
  useEffect(() => {
    if (!flash) return;
    const timer = setTimeout(() => setFlash(0), 420);
    return () => clearTimeout(timer);
  }, [flash]);
  return (
    <div className="reel-window" data-flash={flash ? "" : undefined}>
      <div ref={strip} className="reel-strip">
        {(spin ? spin.strip : [value]).map((v, i) => (
          <span key={i} className="reel-row" dir="auto">
            {v}
          </span>
        ))}
      </div>
    </div>
  );
}

/** The liked-game chooser behind the like reel's caption. */
function LikedChooser({
  products,
  index,
  liked,
  disabled,
  onChoose,
}: {
  products: Product[];
  index: PickerIndex;
  liked: string | undefined;
  disabled: boolean;
  onChoose: (title: string) => void;
}) {
  const [open, setOpen] = useState(false);
  const [search, setSearch] = useState("");
  const box = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (!open) return;
    const press = (e: PointerEvent) => box.current?.contains(e.target as Node) || setOpen(false);
    const key = (e: KeyboardEvent) => e.key === "Escape" && setOpen(false);
    document.addEventListener("pointerdown", press);
    document.addEventListener("keydown", key);
    return () => {
      document.removeEventListener("pointerdown", press);
      document.removeEventListener("keydown", key);
    };
  }, [open]);
  const needle = search.trim().toLowerCase();
  const games = products
    .filter((p) => (index.similar.get(p.id)?.length ?? 0) > 0)
    .filter((p) => `${displayTitle(p)} ${p.title}`.toLowerCase().includes(needle))
    .sort((a, b) => displayTitle(a).localeCompare(displayTitle(b)))
    .slice(0, 40);
  return (
    <div ref={box} className="relative">
      <button
        type="button"
        disabled={disabled}
        aria-expanded={open}
        title={T.chooser}
        onClick={() => setOpen((o) => !o)}
        className="reel-caption underline decoration-dotted underline-offset-4"
      >
        {T.reels.like}
      </button>
      {open && (
        <div
          role="dialog"
          aria-label={T.chooser}
          className="glass absolute start-0 top-full z-30 mt-2 w-72 rounded-[var(--radius-2xl)] p-3 shadow-[var(--elev-cinematic)]"
        >
          <p className="mb-2 text-sm font-bold">{T.chooser}</p>
          <TextInput
            autoFocus
            value={search}
            onChange={(e) => setSearch(e.target.value)}
            placeholder={T.chooserSearch}
            aria-label={T.chooserSearch}
          />
          {liked && (
            <span
              className="mt-2 inline-flex rounded-full bg-[var(--primary)]/20 px-2.5 py-0.5 text-xs"
              dir="auto"
            >
              {liked}
            </span>
          )}
          <ul className="mt-2 max-h-64 overflow-y-auto">
            {games.length === 0 && <li className="p-2 text-sm text-[var(--text-muted)]">{T.noGame}</li>}
            {games.map((p) => (
              <li key={p.id}>
                <button
                  type="button"
                  onClick={() => {
                    setOpen(false);
                    onChoose(displayTitle(p));
                  }}
                  className="flex w-full items-center gap-2 rounded-[var(--radius-control)] p-1.5 text-start hover:bg-white/5"
                >
                  <CoverArt
                    color={p.coverColor}
                    image={p.thumb ?? p.poster}
                    sizes="3rem"
                    glyph={false}
                    className="size-9 shrink-0 rounded-[var(--radius-chip)]"
                  />
                  <bdi className="min-w-0 flex-1 truncate text-sm">{displayTitle(p)}</bdi>
                  <span className="shrink-0 text-xs text-[var(--text-faint)]">
                    {T.similarCount(toPersianDigits(index.similar.get(p.id)!.length))}
                  </span>
                </button>
              </li>
            ))}
          </ul>
        </div>
      )}
    </div>
  );
}

function ResultCard({ product, choosing }: { product: Product; choosing: boolean }) {
  const { Link, routes } = usePlatform();
  const glare = useGlare();
  const title = packTitle(product);
  return (
    <div
      className="picker-result glass relative overflow-hidden rounded-[var(--radius-3xl)]"
      onPointerMove={glare.onPointerMove}
      onPointerLeave={glare.onPointerLeave}
      data-result={product.id}
    >
      <div key={product.id} className={cx("picker-card", choosing && "picker-choosing")}>
        <CoverArt
          color={product.coverColor}
          image={product.banner ?? product.poster}
          sizes="(max-width: 64rem) 100vw, 30rem"
          className="aspect-video"
        />
        <div className="flex flex-col gap-2 p-4">
          <span className="inline-flex w-fit items-center gap-1.5 rounded-full bg-white/10 px-2.5 py-0.5 text-xs">
            <DiceIcon className="size-3.5" />
            {T.machinePick}
          </span>
          <h3 className="text-lg font-extrabold">
            <bdi>{title}</bdi>
          </h3>
          <StatusPills product={product} />
          <TermChips product={product} />
          <div className="mt-1 flex items-center justify-between gap-3">
            {isAvailable(product) ? (
              <PriceTag price={product.price} regular={product.regularPrice} />
            ) : (
              <span />
            )}
            <span className="inline-flex items-center gap-1 text-sm text-[var(--primary-hover)]">
              {T.gamePage}
              <ArrowLeftIcon className="size-4" />
            </span>
            <CardCartButton product={product} />
          </div>
        </div>
      </div>
      <Link to={routes.product(product)} aria-label={title} className="absolute inset-0 z-[1]" />
      {glare.enabled && (
        <m.span
          aria-hidden="true"
          className="pointer-events-none absolute inset-0 z-[3]"
          style={{ background: glare.glareBg }}
        />
      )}
      {choosing && (
        <span className="absolute inset-0 z-[3] grid place-items-center text-sm font-bold" data-choosing="">
          {T.choosing}
        </span>
      )}
    </div>
  );
}

/** A three-reel slot machine that answers what to play tonight, by likeness, genre and budget. */
export function PlayPicker({ products, allHref }: { products: Product[]; allHref: string }) {
  const reduced = useReducedMotion() ?? false;
  const index = useMemo(() => buildIndex(products), [products]);
  // The first product is drawn once; a refetch of the catalogue keeps it.
  const [shownId, setShownId] = useState(() => products[Math.floor(Math.random() * products.length)]?.id);
  const [recent, setRecent] = useState<string[]>(() => (shownId ? [shownId] : []));
  const [locks, setLocks] = useState<Locks>({});
  const [phase, setPhase] = useState<"pull" | "relock" | null>(null);
  const [spins, setSpins] = useState<Partial<Record<Reel, Spin>>>({});
  const [hint, setHint] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout>>(undefined);
  const seq = useRef(0);
  useEffect(() => () => clearTimeout(timer.current), []);

  const shown = products.find((p) => p.id === shownId) ?? products[0];
  const candidates = useMemo(
    () => products.filter((p) => isCandidate(p, locks, index)),
    [products, locks, index],
  );
  if (!shown) return null;
  const landed = landedValues(shown, locks, index);

  const strip = (
    reel: Reel,
    from: string,
    to: string,
    fillers: number,
    pool: string[],
    duration: number,
  ): Spin => {
    const values = pool.length ? pool : [NONE];
    const middle = Array.from({ length: fillers }, () => values[Math.floor(Math.random() * values.length)]!);
    return { strip: [from, ...middle, to], duration, id: ++seq.current };
  };
  const finish = (after: number, then: () => void) => {
    clearTimeout(timer.current);
    timer.current = setTimeout(() => {
      then();
      setPhase(null);
      setSpins({});
    }, after);
  };

  const pull = () => {
    if (phase || candidates.length === 0) return;
    const next = nextPick(candidates, recent);
    const to = landedValues(next, locks, index);
    setSpins(
      Object.fromEntries(
        REELS.map((reel, r) => [
          reel,
          strip(
            reel,
            landed[reel],
            to[reel],
            reduced ? 2 : 9 + 4 * r,
            reelPool(reel, candidates, locks, index),
            reduced ? 360 + 90 * r : 900 + 320 * r,
          ),
        ]),
      ),
    );
    setRecent([next.id, ...recent].slice(0, 4));
    setHint(false);
    setPhase("pull");
    finish(reduced ? 660 : 900 + 2 * 320 + 120, () => setShownId(next.id));
  };

  const relock = (next: Locks) => {
    if (phase) return;
    const after = landedValues(shown, next, index);
    const pool = products.filter((p) => isCandidate(p, next, index));
    const duration = reduced ? 280 : 620;
    const changed = REELS.filter((reel) => after[reel] !== landed[reel]);
    setLocks(next);
    setHint(true);
    if (changed.length === 0) return;
    setSpins(
      Object.fromEntries(
        changed.map((reel) => [
          reel,
          strip(
            reel,
            landed[reel],
            after[reel],
            reduced ? 2 : 6,
            reelPool(reel, pool, next, index),
            duration,
          ),
        ]),
      ),
    );
    setPhase("relock");
    finish(duration, () => {});
  };

  const toggleLock = (reel: Reel) => {
    const { [reel]: was, ...rest } = locks;
    relock(was === undefined ? { ...locks, [reel]: landed[reel] } : rest);
  };
  const anyLock = Object.keys(locks).length > 0;
  const spinning = phase === "pull";

  return (
    <div className="picker glass relative overflow-hidden rounded-[var(--radius-3xl)] p-5" data-picker="">
      <span aria-hidden="true" className="picker-hairlines" />
      <span aria-hidden="true" className="soft-glow picker-glow picker-glow-a" />
      <span aria-hidden="true" className="soft-glow picker-glow picker-glow-b" />
      <SectionHeader
        icon={<DiceIcon className={cx("size-5", spinning && "picker-die-spin")} />}
        title={T.picker}
        subtitle={T.pickerText}
        storeLink={allHref}
        linkClassName="hidden @min-[28rem]:inline-flex"
      />
      <div className="relative mt-5 grid gap-5 @min-[48rem]:grid-cols-[minmax(0,1fr)_minmax(0,22rem)]">
        <div className="flex flex-col gap-3">
          <div
            aria-hidden="true"
            className="flex justify-center gap-2"
            data-lights={spinning ? "on" : undefined}
          >
            {Array.from({ length: 9 }, (_, i) => (
              <span key={i} className="picker-light" style={{ animationDelay: `${i * 0.07}s` }} />
            ))}
          </div>
          <div className="flex items-center gap-4">
            <div className="grid flex-1 grid-cols-3 gap-3">
              {REELS.map((reel) => {
                const locked = locks[reel] !== undefined;
                const value = landed[reel];
                return (
                  <div key={reel} className="flex min-w-0 flex-col items-center gap-2" data-reel={reel}>
                    {reel === "like" ? (
                      <LikedChooser
                        products={products}
                        index={index}
                        liked={locks.like}
                        disabled={phase !== null}
                        onChoose={(title) => {
                          const { genre: _genre, ...rest } = locks;
                          relock({ ...rest, like: title });
                        }}
                      />
                    ) : (
                      <span className="reel-caption">{T.reels[reel]}</span>
                    )}
                    <ReelWindow value={value} spin={spins[reel]} />
                    <button
                      type="button"
                      aria-pressed={locked}
                      disabled={phase !== null || (!locked && value === NONE)}
                      title={
                        locked ? T.unlock(T.reels[reel]) : value === NONE ? T.nothingToLock : T.lockOn(value)
                      }
                      onClick={() => toggleLock(reel)}
                      className="reel-lock"
                    >
                      <LockIcon className="size-3.5" />
                      {locked ? T.locked : T.lock}
                    </button>
                  </div>
                );
              })}
            </div>
            <Lever disabled={phase !== null || candidates.length === 0} hint={hint} onPull={pull} />
          </div>
          <p
            className="flex flex-wrap items-center gap-3 text-sm text-[var(--text-muted)]"
            data-candidates=""
          >
            <span>
              {candidates.length === 0
                ? T.noCombo
                : `${toPersianDigits(candidates.length)} ${locks.like ? T.likeGames(locks.like) : T.comboGames}`}
            </span>
            {anyLock && (
              <button
                type="button"
                disabled={phase !== null}
                onClick={() => relock({})}
                className="rounded-full border px-3 py-1 text-xs hover:border-[var(--primary)]"
              >
                {T.clearLocks}
              </button>
            )}
          </p>
        </div>
        <ResultCard product={shown} choosing={spinning} />
      </div>
    </div>
  );
}
