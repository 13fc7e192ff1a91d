import type { MouseEvent } from "react";
import type { Product } from "../contract/catalog";
import { CartIcon } from "../icons/icons";
import { usePlatform } from "../platform/PlatformProvider";
import { cx } from "../primitives/cx";
import { Hint } from "../primitives/Hint";
import { uiTexts as T } from "../texts";
import { toast } from "../toast/store";
import { cartLineOf, isSupporterOffer } from "./cartLine";

/** The card's own way into the cart; it never opens the card's link. */
export function CardCartButton({ product, className }: { product: Product; className?: string }) {
  const { addToCart } = usePlatform();
  const supporter = isSupporterOffer(product);
  const blocked = product.comingSoon || !product.published;
  const name = !product.published
    ? T.cartUnpublished
    : product.comingSoon
      ? T.cartComingSoon
      : supporter
        ? T.cartSupporter
        : T.cartAdd;

  const click = (event: MouseEvent<HTMLButtonElement>) => {
    event.preventDefault();
    event.stopPropagation();
    if (blocked) {
      // Still clickable, so the user learns why nothing went into the cart.
      toast.info(product.published ? T.blockedComingSoon : T.blockedUnpublished);
      return;
    }
    const { left, top, width, height } = event.currentTarget.getBoundingClientRect();
    addToCart([cartLineOf(product)], {
      origin: { left, top, width, height },
      color: product.coverColor,
      message: supporter ? T.addedSupporter : T.added,
    });
  };

  return (
    <Hint label={name}>
      <button
        type="button"
        aria-label={name}
        data-blocked={blocked ? "" : undefined}
        onClick={click}
        className={cx(
          "relative z-[2] grid size-9 shrink-0 place-items-center rounded-full transition-colors",
          blocked
            ? "cursor-not-allowed bg-white/10 text-[var(--text-faint)]"
            : "bg-[var(--primary)] text-[var(--primary-foreground)] hover:bg-[var(--primary-hover)]",
          className,
        )}
      >
        <CartIcon className="size-4" />
      </button>
    </Hint>
  );
}
