import type { CSSProperties } from "react";
import { CoverArt } from "../art/CoverArt";
import type { Product } from "../contract/catalog";
import { TitleMarquee } from "../dom/TitleMarquee";
import { displayTitle, packTitle } from "../format/format";
import { useCountUp } from "../hooks/hooks";
import { usePlatform } from "../platform/PlatformProvider";
import { cx } from "../primitives/cx";
import { CardCartButton } from "./CardCartButton";
import { Pill, primaryPill } from "./pills";
import { PlatformChip } from "./PlatformChip";
import { PriceTag } from "./PriceTag";

const RING = "conic-gradient(from var(--fire-angle), #f59e0b, #fde68a, #f97316, #f59e0b)";

/**
 * The catalogue's card: narrow and 2:3 in a narrow place, 16:9 once it is wide, with its pills,
 * price and cart button over the cover.
 */
export function ProductCard({
  product,
  index,
  highlight = false,
  animateIn = true,
  bareTitle = false,
}: {
  product: Product;
  index: number;
  highlight?: boolean;
  animateIn?: boolean;
  bareTitle?: boolean;
}) {
  const { Link, routes, motion } = usePlatform();
  const title = bareTitle ? displayTitle(product) : packTitle(product);
  const rising = motion === "full" && animateIn;
  const amount = product.price.amount;
  const shown = useCountUp(
    amount,
    0.7,
    Math.min(index * 0.07, 0.5) + 0.1,
    rising && amount !== 0 ? amount * 0.4 : amount,
  );
  const pill = primaryPill(product);
  return (
    <article
      className={cx("product-card @container relative", rising && "card-rise")}
      style={rising ? { animationDelay: `${Math.min(index * 0.05, 0.3)}s` } : undefined}
      data-product-card={product.id}
    >
      {highlight && (
        <span
          aria-hidden="true"
          className="top-pick-ring absolute -inset-[2px] rounded-[calc(var(--radius-3xl)+2px)]"
          style={{ background: RING } as CSSProperties}
        />
      )}
      <div className="relative overflow-hidden rounded-[var(--radius-3xl)] bg-[var(--surface)]">
        <CoverArt
          color={product.coverColor}
          image={product.poster ?? product.banner}
          className="aspect-[2/3] @min-[20rem]:hidden"
        />
        <CoverArt
          color={product.coverColor}
          image={product.banner ?? product.poster}
          sizes="(max-width: 60rem) 50vw, 30rem"
          className="hidden aspect-video @min-[20rem]:block"
        />
        <div className="pointer-events-none absolute inset-0 bg-gradient-to-t from-black/85 via-black/20 to-transparent" />
        <Link to={routes.product(product)} aria-label={title} className="absolute inset-0 z-[1]" />
        <div className="pointer-events-none absolute inset-x-3 top-3 flex items-start justify-between gap-2 [&>*]:pointer-events-auto">
          {pill ? <Pill text={pill} className="art-pill" /> : <span />}
          <PlatformChip platform={product.category} label={product.categoryLabel} />
        </div>
        <div className="pointer-events-none absolute inset-x-3 bottom-3 flex items-end gap-2 [&_button]:pointer-events-auto">
          <div className="min-w-0 flex-1">
            <TitleMarquee title={title} className="text-sm font-bold text-white" />
            {!product.comingSoon && (
              <PriceTag
                price={product.price}
                shown={shown}
                regular={product.regularPrice}
                className="mt-1 text-sm text-white"
              />
            )}
          </div>
          <CardCartButton product={product} />
        </div>
      </div>
    </article>
  );
}
