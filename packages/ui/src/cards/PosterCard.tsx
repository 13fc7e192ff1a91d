import { CoverArt } from "../art/CoverArt";
import type { Product } from "../contract/catalog";
import { packTitle } from "../format/format";
import { usePlatform } from "../platform/PlatformProvider";
import { Badge } from "../primitives/misc";
import { platformLabel } from "../taxonomy/taxonomy";
import { uiTexts as T } from "../texts";
import { CardCartButton } from "./CardCartButton";
import { Pill, primaryPill } from "./pills";
import { PriceTag } from "./PriceTag";

/** The 2:3 card of the store grid and of related products. */
export function PosterCard({ product, eager = false }: { product: Product; eager?: boolean }) {
  const { Link, routes } = usePlatform();
  const title = packTitle(product);
  const platform = platformLabel(product.category, product.categoryLabel);
  const pill = primaryPill(product);
  return (
    <article className="product-card relative flex flex-col gap-2" data-product-card={product.id}>
      <div className="relative overflow-hidden rounded-[var(--radius-3xl)]">
        <CoverArt
          color={product.coverColor}
          image={product.poster ?? product.banner}
          eager={eager}
          className="aspect-[2/3]"
        />
        {/* Above the card's link, so that the platform pill's tooltip can be reached; the rest of
            the row lets the pointer through to the link. */}
        <div className="pointer-events-none absolute inset-x-2 top-2 z-[2] flex items-start justify-between gap-2">
          {pill ? <Pill text={pill} className="art-pill" /> : <span />}
          <span title={T.platformPill(platform)} className="pointer-events-auto">
            <Badge className="art-pill">{platform}</Badge>
          </span>
        </div>
      </div>
      <Link to={routes.product(product)} className="absolute inset-0 z-[1]" aria-label={title} />
      <h3 className="line-clamp-2 text-sm font-bold">
        <bdi>{title}</bdi>
      </h3>
      <div className="flex items-center justify-between gap-2">
        {!product.comingSoon ? (
          <PriceTag price={product.price} regular={product.regularPrice} className="text-sm" />
        ) : (
          <span />
        )}
        <CardCartButton product={product} />
      </div>
    </article>
  );
}
