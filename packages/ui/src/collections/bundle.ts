import type { Collection } from "../contract/catalog";

type Discount = Pick<Collection, "discountPercent" | "discountAmount">;

/** One product's price inside a bundle: a percentage floored per product, or a fixed sum down to 0. */
export function bundlePrice(price: number, bundle: Discount): number {
  if (bundle.discountPercent > 0) return Math.floor((price * (100 - bundle.discountPercent)) / 100);
  return Math.max(0, price - bundle.discountAmount);
}

/** The full and the discounted sum of a bundle's products at their catalogue prices. */
export function bundleTotals(bundle: Pick<Collection, "discountPercent" | "discountAmount" | "products">) {
  let full = 0;
  let discounted = 0;
  for (const p of bundle.products) {
    full += p.price.amount;
    discounted += bundlePrice(p.price.amount, bundle);
  }
  return { full, discounted };
}

/**
 * What the bundles save on a cart, for display only (the service prices the order itself). Each
 * bundle counts as many whole sets as the cart holds of its rarest product; a unit that an earlier
 * bundle has used earns nothing in a later one.
 */
export function bundleDiscount(
  collections: ReadonlyArray<Pick<Collection, "discountPercent" | "discountAmount" | "products">>,
  unitIds: readonly string[],
): number {
  const have = new Map<string, number>();
  for (const id of unitIds) have.set(id, (have.get(id) ?? 0) + 1);
  const used = new Map<string, number>();
  let saving = 0;
  for (const c of collections) {
    if ((c.discountPercent <= 0 && c.discountAmount <= 0) || c.products.length < 2) continue;
    const sets = Math.min(...c.products.map((p) => have.get(p.id) ?? 0));
    for (let set = 0; set < sets; set++) {
      for (const p of c.products) {
        const u = used.get(p.id) ?? 0;
        if (u >= (have.get(p.id) ?? 0)) continue;
        saving += p.price.amount - bundlePrice(p.price.amount, c);
        used.set(p.id, u + 1);
      }
    }
  }
  return saving;
}

/**
 * The saving as a whole percentage for a bundle's headline, rounded down to a multiple of five
 * ("more than 15 percent") unless that would hide it (3 stays 3).
 */
export function bundlePercent(full: number, discounted: number): { percent: number; over: boolean } {
  if (full <= 0 || discounted >= full) return { percent: 0, over: false };
  const n = Math.floor(((full - discounted) * 100) / full);
  const r = n - (n % 5);
  return r === n || r === 0 ? { percent: n, over: false } : { percent: r, over: true };
}
