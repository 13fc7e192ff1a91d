import type { Product } from "../contract/catalog";
import type { CartItemInput } from "../platform/types";

/** A supporter release sells at its supporter price, and only when it has one. */
export const isSupporterOffer = (p: Pick<Product, "supporterRelease" | "supporterPrice">) =>
  p.supporterRelease && p.supporterPrice !== null;

/** The cart line of one unit of a product, as every "add to cart" control hands it over. */
export function cartLineOf(p: Product): CartItemInput {
  const supporter = isSupporterOffer(p);
  return {
    productId: p.id,
    slug: p.slug,
    title: p.title,
    titleEn: p.titleEn,
    coverColor: p.coverColor,
    image: p.banner ?? p.thumb ?? p.poster ?? null,
    price: supporter ? p.supporterPrice!.amount : p.price.amount,
    supporter,
  };
}
