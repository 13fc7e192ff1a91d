import { isAvailable } from "@mavlet/ui";
import type { Product } from "@mavlet/ui/contract";
import type { TimelineEvent } from "../store/timeline";

const BADGE_PRIORITY: Record<string, number> = { updated: 3, bestseller: 2, new: 1 };

/** The products with the strongest sales badge first; equal badges keep the catalogue's order. */
export const byBadge = (products: readonly Product[]) =>
  [...products].sort((a, b) => (BADGE_PRIORITY[b.badge ?? ""] ?? 0) - (BADGE_PRIORITY[a.badge ?? ""] ?? 0));

/** The six latest releases, newest first. */
export const newestReleases = (products: readonly Product[]) =>
  products
    .filter((p) => p.releasedAt && !p.comingSoon)
    .sort((a, b) => (a.releasedAt! < b.releasedAt! ? 1 : a.releasedAt! > b.releasedAt! ? -1 : 0))
    .slice(0, 6);

/**
 * The two panels of the spotlight: what is coming first, then the available products past the
 * first five by badge (the rails above show those), then any available product; none below two.
 */
export function spotlightPair(products: readonly Product[]): Product[] {
  const sorted = byBadge(products);
  const available = sorted.filter(isAvailable);
  const pool = [...sorted.filter((p) => !isAvailable(p)), ...available.slice(5), ...available];
  const pair = [...new Map(pool.map((p) => [p.id, p])).values()].slice(0, 2);
  return pair.length === 2 ? pair : [];
}

const gcd = (a: number, b: number): number => (b === 0 ? a : gcd(b, a % b));

/** The step between a wall column's tiles: the smallest from 6 sharing no divisor with n. */
export function wallStride(n: number): number {
  let j = 6;
  while (gcd(j, n) !== 1) j += 1;
  return j;
}

/** What the timeline teaser shows before the moments: the coming products, pre-orders first, without a date. */
export const upcomingEvents = (products: readonly Product[]): TimelineEvent[] =>
  products
    .filter((p) => p.comingSoon || p.preOrder)
    .sort((a, b) => Number(b.preOrder) - Number(a.preOrder))
    .map((product) => ({ key: `upcoming:${product.id}`, product, date: null, kind: "release", changes: [] }));
