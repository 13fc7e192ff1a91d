import type { MouseEvent, ReactNode } from "react";
import {
  Badge,
  Button,
  CartIcon,
  cartLineOf,
  cx,
  formatMoney,
  formatNumber,
  isSupporterOffer,
  toast,
  uiTexts,
  useCountUp,
  usePlatform,
} from "@mavlet/ui";
import type { Collection, ProductDetail } from "@mavlet/ui/contract";
import { isDiscounted, mainAction, percentOff } from "./purchase";
import { productTexts as T } from "./texts";

export interface PurchasePanelProps {
  product: ProductDetail;
  owned: boolean;
  inCart: boolean;
  onClaimFree: () => void;
  claimingFree: boolean;
  favorite?: ReactNode;
  variant?: "panel" | "bar";
  /** The bar repeats the main action on narrow layouts, so the panel may leave its price to it. */
  offerInBar?: boolean;
  bundle?: Collection | null;
}

const originOf = (event: MouseEvent<HTMLElement>) => {
  const r = event.currentTarget.getBoundingClientRect();
  return { left: r.left, top: r.top, width: r.width, height: r.height };
};

/** Counts up from 40% of the amount, as a price does when the page opens. */
function CountedMoney({ amount, className }: { amount: number; className?: string }) {
  const shown = useCountUp(amount, 0.9, 0.1, Math.round(amount * 0.4));
  return <span className={className}>{formatMoney({ amount: shown })}</span>;
}

function MainAction({ product, owned, inCart, onClaimFree, claimingFree }: PurchasePanelProps) {
  const { Link, addToCart } = usePlatform();
  const action = mainAction(product, owned, inCart);
  const add = (event: MouseEvent<HTMLButtonElement>) => {
    const line = cartLineOf(product);
    addToCart([line], {
      origin: originOf(event),
      color: product.coverColor,
      message: line.supporter ? T.supporterAdded : T.added,
    });
  };
  const wide = "min-w-0 flex-1";
  switch (action) {
    case "preview":
    case "soon":
      return (
        <Button variant="secondary" className={wide} disabled>
          {action === "preview" ? T.preview : T.soon}
        </Button>
      );
    case "supporterInCart":
    case "inCart":
      return (
        <Button
          variant="secondary"
          className={wide}
          onClick={() => toast.info(action === "inCart" ? T.inCartToast : T.supporterInCartToast)}
        >
          <CartIcon className="size-4" />
          {T.inCart}
        </Button>
      );
    case "support":
    case "add":
      return (
        <Button className={wide} onClick={add}>
          <CartIcon className="size-4" />
          {action === "support" ? T.support : T.addToCart}
        </Button>
      );
    case "toLibrary":
      return (
        <Button variant="secondary" className={wide} asChild>
          <Link to="/library">{T.viewInLibrary}</Link>
        </Button>
      );
    case "claim":
      return (
        <Button variant="success" className={wide} disabled={claimingFree} onClick={onClaimFree}>
          {claimingFree ? T.claiming : T.claim}
        </Button>
      );
  }
}

function BundleButton({ bundle }: { bundle: Collection }) {
  const { addToCart } = usePlatform();
  return (
    <Button
      variant="secondary"
      className="w-full"
      onClick={(event) =>
        addToCart(bundle.products.map(cartLineOf), {
          origin: originOf(event),
          color: bundle.products[0]?.coverColor ?? "#6d28d9",
          message: uiTexts.bundleAdded,
        })
      }
    >
      <CartIcon className="size-4" />
      {T.addBundle}
    </Button>
  );
}

/** The price and the one thing to do about it: buy, support, claim, or see it in the library. */
export function PurchasePanel(props: PurchasePanelProps) {
  const { product, favorite, variant = "panel", offerInBar = false, bundle } = props;
  const supporter = isSupporterOffer(product);
  const free = product.price.amount === 0;
  const discounted = isDiscounted(product);

  if (variant === "bar") {
    return (
      <div className="glass flex items-center gap-3 rounded-[var(--radius-2xl)] p-3" data-purchase="bar">
        <span className="flex flex-col text-xs text-[var(--text-muted)]">
          {supporter ? T.supporterLabel : T.price}
          <span
            className={cx(
              "text-base font-bold text-[var(--text)]",
              free && !supporter && "text-[var(--success)]",
            )}
          >
            {formatMoney(supporter ? product.supporterPrice! : product.price)}
          </span>
        </span>
        {discounted && !supporter && (
          <s className="text-xs text-[var(--text-faint)]">{formatMoney(product.regularPrice)}</s>
        )}
        <MainAction {...props} />
      </div>
    );
  }

  const notes: string[] = [
    supporter && (T.noteSupporter as string),
    !product.published && T.noteUnpublished,
    product.comingSoon && T.noteSoon,
    product.preOrder && T.notePreOrder,
    product.testRelease && T.noteTest,
  ].filter((n) => n !== false);

  return (
    <div className="glass flex flex-col gap-4 rounded-[var(--radius-3xl)] p-4" data-purchase="panel">
      {!product.comingSoon && (
        <div className={cx("flex flex-col gap-2", offerInBar && "max-xl:hidden")} data-price-block="">
          <div className="flex flex-wrap items-center gap-2 text-sm text-[var(--text-muted)]">
            {supporter ? T.supporterEdition : T.price}
            {supporter && <Badge tone="success">{T.freeForAll}</Badge>}
            {!supporter && free && <Badge tone="success">{T.free}</Badge>}
            {!supporter && discounted && (
              <Badge tone="coral">
                {T.off(formatNumber(percentOff(product.price.amount, product.regularPrice.amount)))}
              </Badge>
            )}
          </div>
          <div className="flex items-baseline gap-3">
            {supporter ? (
              <CountedMoney amount={product.supporterPrice!.amount} className="text-2xl font-extrabold" />
            ) : free ? (
              <span className="text-2xl font-extrabold text-[var(--success)]">
                {formatMoney(product.price)}
              </span>
            ) : (
              <CountedMoney amount={product.price.amount} className="text-2xl font-extrabold" />
            )}
            {!supporter && discounted && (
              <s className="text-sm text-[var(--text-faint)]">{formatMoney(product.regularPrice)}</s>
            )}
          </div>
        </div>
      )}
      {notes.map((note) => (
        <p key={note} className="text-xs leading-6 text-[var(--text-muted)]">
          {note}
        </p>
      ))}
      <div className="flex items-center gap-2">
        <MainAction {...props} />
        {favorite}
      </div>
      {bundle && product.published && !product.comingSoon && !free && <BundleButton bundle={bundle} />}
    </div>
  );
}
