import type { ReactNode } from "react";
import {
  ArrowRightIcon,
  Badge,
  CoverArt,
  packTitle,
  PlatformChip,
  StatusPills,
  TiltCard,
  TitleMarquee,
  uiTexts,
  usePlatform,
} from "@mavlet/ui";
import type { Collection, ProductDetail } from "@mavlet/ui/contract";
import { ProductGallery } from "./gallery/ProductGallery";
import { PlatformSwitch } from "./PlatformSwitch";
import { DetailsTabs, EditionsSection, GenresAndTags, TeamSection } from "./ProductSections";
import { PurchasePanel } from "./PurchasePanel";
import { SectionGuide } from "./SectionGuide";
import { guideSections } from "./sections";
import { productTexts as T } from "./texts";

export interface ProductPageProps {
  product: ProductDetail;
  owned?: boolean;
  inCart?: boolean;
  onClaimFree: () => void;
  claimingFree: boolean;
  onBeforePlatformSwitch?: (offset: number) => void;
  collections?: Collection[];
  install?: ReactNode;
  favorite?: ReactNode;
  faq?: ReactNode;
  related?: ReactNode;
  comments?: ReactNode;
  /** The collections that hold this product, as the home screen shows bundles. */
  collectionsSection?: ReactNode;
}

/** One product: its media and texts beside a sticky column with the price, install and guide. */
export function ProductPage({
  product,
  owned = false,
  inCart = false,
  onClaimFree,
  claimingFree,
  onBeforePlatformSwitch,
  collections = [],
  install,
  favorite,
  faq,
  related,
  comments,
  collectionsSection,
}: ProductPageProps) {
  const { Link, routes } = usePlatform();
  const title = packTitle(product);
  const bundle = collections.find((c) => c.products.some((p) => p.id === product.id)) ?? null;
  const badge = product.badge ? uiTexts.badges[product.badge] : null;
  const purchase = { product, owned, inCart, onClaimFree, claimingFree };
  const cover = (image: ProductDetail["poster"], className: string) => (
    <TiltCard max={5} className={className}>
      <div className="relative overflow-hidden rounded-[var(--radius-3xl)]" data-cover="">
        <CoverArt
          color={product.coverColor}
          image={image}
          eager
          className="aspect-[2/3]"
          sizes="(max-width: 64rem) 100vw, 26rem"
        />
        <div className="absolute inset-x-3 top-3 flex flex-wrap items-start justify-between gap-2">
          <span className="flex flex-wrap gap-1.5">
            {badge && (
              <Badge tone="coral" className="art-pill">
                {badge}
              </Badge>
            )}
            <StatusPills product={product} pillClassName="art-pill" />
          </span>
          <PlatformChip platform={product.category} label={product.categoryLabel} />
        </div>
      </div>
    </TiltCard>
  );

  return (
    <div className="flex flex-col gap-6 px-[var(--page-gutter)] py-6" data-product-page={product.id}>
      <div className="flex flex-col gap-2">
        <Link
          to={routes.storeHome()}
          className="inline-flex items-center gap-1.5 self-start text-sm text-[var(--text-muted)] hover:text-[var(--text)]"
        >
          <ArrowRightIcon className="size-4" />
          {T.backToStore}
        </Link>
        {/* A marquee measures its own box, so the title takes the whole row. */}
        <TitleMarquee title={title} as="h1" className="w-full text-3xl font-extrabold" />
        {owned && (
          <Badge tone="success" className="self-start">
            {T.ownedBadge}
          </Badge>
        )}
      </div>
      <div className="grid gap-6 xl:grid-cols-[minmax(0,1fr)_20rem]">
        <aside className="flex flex-col gap-4 xl:order-last">
          {cover(product.banner ?? product.poster, "xl:hidden")}
          {cover(product.poster, "max-xl:hidden")}
          <div className="flex flex-col gap-4 xl:sticky xl:top-4">
            {(install || product.platforms.length > 1) && (
              <div className="glass flex flex-col gap-4 rounded-[var(--radius-3xl)] p-4">
                <PlatformSwitch product={product} onBeforeSwitch={onBeforePlatformSwitch} />
                {install}
              </div>
            )}
            <PurchasePanel {...purchase} favorite={favorite} bundle={bundle} offerInBar />
            <SectionGuide sections={guideSections(product)} />
          </div>
        </aside>
        <div className="flex min-w-0 flex-col gap-10">
          <ProductGallery
            shots={product.screenshots}
            videos={product.videos}
            banner={product.banner}
            poster={product.poster}
            coverColor={product.coverColor}
          />
          {collectionsSection}
          <GenresAndTags product={product} />
          <DetailsTabs product={product} />
          <TeamSection product={product} />
          <EditionsSection product={product} />
          {faq}
          {related}
          {comments}
        </div>
      </div>
      <div className="buy-bar-dock xl:hidden">
        <PurchasePanel {...purchase} variant="bar" />
      </div>
    </div>
  );
}
