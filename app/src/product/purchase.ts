import { isSupporterOffer } from "@mavlet/ui";
import type { Product } from "@mavlet/ui/contract";

/** The one action the price block offers, first match wins. */
export type MainAction =
  "preview" | "soon" | "supporterInCart" | "support" | "toLibrary" | "claim" | "inCart" | "add";

export type PurchaseProduct = Pick<
  Product,
  "published" | "comingSoon" | "supporterRelease" | "supporterPrice" | "price"
>;

export function mainAction(p: PurchaseProduct, owned: boolean, inCart: boolean): MainAction {
  if (!p.published) return "preview";
  if (p.comingSoon) return "soon";
  if (isSupporterOffer(p)) return inCart ? "supporterInCart" : "support";
  if (p.price.amount === 0) return owned ? "toLibrary" : "claim";
  return inCart ? "inCart" : "add";
}

/** The whole percentage a discounted price saves, rounded to the nearest: 100,000 of 300,000 is 67. */
export const percentOff = (price: number, regular: number) => Math.round(100 - (price / regular) * 100);

export const isDiscounted = (p: Pick<Product, "price" | "regularPrice">) =>
  p.regularPrice.amount > p.price.amount;
