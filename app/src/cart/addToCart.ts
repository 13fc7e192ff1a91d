import { toast, type AddToCartOptions, type CartItemInput } from "@mavlet/ui";

/**
 * The platform's way into the cart. The cart store and its fly-to-cart animation come with the cart
 * screens; until then only the caller's confirmation is shown.
 */
export function addToCart(_items: CartItemInput[], options?: AddToCartOptions) {
  if (options?.message) toast.success(options.message);
}
