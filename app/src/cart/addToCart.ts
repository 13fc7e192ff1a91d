import { toast, type AddToCartOptions, type CartItemInput } from "@mavlet/ui";
import { useCartStore } from "./cartStore";
import { flyToCart } from "./flyToCart";

/** The platform's way into the cart: the items go in when the fly from `origin` lands, or at once. */
export function addToCart(items: CartItemInput[], options: AddToCartOptions = {}) {
  const insert = () => {
    const { add } = useCartStore.getState();
    for (const item of items) add(item);
    if (options.message) toast.success(options.message);
  };
  if (options.origin) flyToCart(options.origin, options.color ?? "#6d28d9", insert);
  else insert();
}
