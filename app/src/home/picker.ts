import { displayTitle } from "@mavlet/ui";
import type { Product } from "@mavlet/ui/contract";
import { homeTexts as T } from "./texts";

export const REELS = ["like", "genre", "budget"] as const;
export type Reel = (typeof REELS)[number];
export type Locks = Partial<Record<Reel, string>>;
export type Landed = Record<Reel, string>;

/** The value a reel shows when it offers nothing for a product. */
export const NONE = "—";
/** The genre of a product that names none. */
export const FALLBACK_GENRE = "متفرقه";

/** Lower-case runs of Latin letters and digits of at least three characters. */
export const titleWords = (p: Product): string[] =>
  displayTitle(p)
    .toLowerCase()
    .split(/[^a-z0-9]+/)
    .filter((w) => w.length >= 3);

const shared = (a: readonly string[], b: readonly string[]) => a.filter((x) => b.includes(x)).length;

/** How alike two products are: shared genres weigh 4, shared tags 2, shared title words 5. */
export function similarity(a: Product, b: Product): number {
  return (
    4 * shared(a.genres, b.genres) + 2 * shared(a.tags, b.tags) + 5 * shared(titleWords(a), titleWords(b))
  );
}

export interface PickerIndex {
  /** Per product id: the display titles of the products of other games most like it, best first. */
  similar: Map<string, string[]>;
  /** Per display title: that product's genres. */
  genresOf: Map<string, string[]>;
}

export function buildIndex(products: readonly Product[]): PickerIndex {
  const similar = new Map<string, string[]>();
  const genresOf = new Map<string, string[]>();
  for (const a of products) {
    const scored = products
      .filter((b) => b.gameId !== a.gameId)
      .map((b) => ({ b, score: similarity(a, b) }))
      .filter((s) => s.score > 0)
      .sort((x, y) => y.score - x.score);
    similar.set(a.id, [...new Set(scored.map((s) => displayTitle(s.b)))]);
    const title = displayTitle(a);
    if (!genresOf.has(title)) genresOf.set(title, a.genres.length ? a.genres : [FALLBACK_GENRE]);
  }
  return { similar, genresOf };
}

/** The budget reel's bucket of a price in toman. */
export function budgetBucket(amount: number): string {
  if (amount === 0) return T.budget.free;
  if (amount < 50_000) return T.budget.under50;
  if (amount < 100_000) return T.budget.under100;
  if (amount < 200_000) return T.budget.under200;
  return T.budget.over200;
}

/** What the other reels know: the liked game's genres and the locked genre. */
export interface ReelContext {
  liked?: readonly string[];
  genre?: string;
}

/** The values a reel offers for a product, in the order it would land on them. */
export function reelValues(reel: Reel, p: Product, index: PickerIndex, ctx: ReelContext): string[] {
  if (reel === "budget") return [budgetBucket(p.price.amount)];
  if (reel === "like") {
    const names = index.similar.get(p.id) ?? [];
    if (!ctx.genre) return names;
    const fits = (name: string) => (index.genresOf.get(name) ?? []).includes(ctx.genre!);
    return [...names.filter(fits), ...names.filter((n) => !fits(n))];
  }
  const genres = p.genres.length ? p.genres : [FALLBACK_GENRE];
  const liked = ctx.liked ? genres.filter((g) => ctx.liked!.includes(g)) : [];
  return liked.length ? liked : genres;
}

const contextOf = (locks: Locks, index: PickerIndex): ReelContext => ({
  liked: locks.like ? index.genresOf.get(locks.like) : undefined,
  genre: locks.genre,
});

/** A product fits the locks when every locked reel offers the locked value for it. */
export function isCandidate(p: Product, locks: Locks, index: PickerIndex): boolean {
  const ctx = contextOf(locks, index);
  return REELS.every(
    (reel) => locks[reel] === undefined || reelValues(reel, p, index, ctx).includes(locks[reel]!),
  );
}

/** Where the reels stop for a product: the locked value, else the first offered, else "—". */
export function landedValues(p: Product, locks: Locks, index: PickerIndex): Landed {
  const ctx = contextOf(locks, index);
  const like = locks.like ?? reelValues("like", p, index, ctx)[0] ?? NONE;
  // Once the like reel shows a game, that game's genres guide the reels after it.
  const after = { ...ctx, liked: like === NONE ? ctx.liked : index.genresOf.get(like) };
  const pick = (reel: Reel) => locks[reel] ?? reelValues(reel, p, index, after)[0] ?? NONE;
  return { like, genre: pick("genre"), budget: pick("budget") };
}

/** Every value a reel offers over the candidates, for the blur of a spin. */
export function reelPool(
  reel: Reel,
  candidates: readonly Product[],
  locks: Locks,
  index: PickerIndex,
): string[] {
  const ctx = contextOf(locks, index);
  return [...new Set(candidates.flatMap((p) => reelValues(reel, p, index, ctx)))];
}

/** A random candidate not among the recently shown, or any candidate when every one was. */
export function nextPick(
  candidates: readonly Product[],
  recent: readonly string[],
  random = Math.random,
): Product {
  const fresh = candidates.filter((p) => !recent.includes(p.id));
  const from = fresh.length ? fresh : candidates;
  return from[Math.floor(random() * from.length)]!;
}
