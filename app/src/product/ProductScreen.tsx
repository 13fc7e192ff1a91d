import { useEffect } from "react";
import { useParams } from "react-router";
import {
  Button,
  EmptyState,
  LoadingOverlay,
  packTitle,
  Skeleton,
  toast,
  usePlatform,
  WarningIcon,
} from "@mavlet/ui";
import type { ProductDetail } from "@mavlet/ui/contract";
import { useCartStore } from "../cart/cartStore";
import { usePageHeaderStore } from "../frame/pageHeader";
import { setPendingScroll } from "../frame/scrollMemory";
import { InstallPanel } from "../install/InstallPanel";
import { useCollections } from "../store/queries";
import { ProductComments } from "./comments/ProductComments";
import { FaqSection } from "./FaqSection";
import { FavoriteButton } from "./FavoriteButton";
import { ProductCollections } from "./ProductCollections";
import { ProductPage } from "./ProductPage";
import {
  useClaimFree,
  useEntitlement,
  useFavorites,
  useFavoriteToggle,
  useProduct,
  useProductFaqs,
} from "./queries";
import { RelatedProducts } from "./RelatedProducts";
import { productTexts as T } from "./texts";

function Favorite({ product }: { product: ProductDetail }) {
  const favorites = useFavorites();
  const toggle = useFavoriteToggle(product);
  const favorited = favorites.data?.some((f) => f.id === product.id) ?? false;
  return (
    <FavoriteButton
      favorited={favorited}
      onToggle={() => {
        const next = !favorited;
        if (next) toast.success(T.favoriteOn);
        else toast.info(T.favoriteOff);
        toggle.mutate(next);
      }}
    />
  );
}

function Loaded({ product }: { product: ProductDetail }) {
  const entitlement = useEntitlement(product.id);
  const collections = useCollections();
  const faqs = useProductFaqs(product.id);
  const claim = useClaimFree(product.id);
  const setHeader = usePageHeaderStore((s) => s.set);
  const clearHeader = usePageHeaderStore((s) => s.clear);
  const title = packTitle(product);
  const owned = entitlement.data?.owned ?? false;
  const inCart = useCartStore((s) => s.items.some((line) => line.productId === product.id));
  const bundles = (collections.data ?? []).filter((c) => c.products.some((p) => p.id === product.id));

  useEffect(() => {
    setHeader({ to: "/store", title });
    return clearHeader;
  }, [setHeader, clearHeader, title]);

  return (
    <ProductPage
      product={product}
      owned={owned}
      inCart={inCart}
      collections={collections.data ?? []}
      onClaimFree={() => claim.mutate()}
      claimingFree={claim.isPending}
      onBeforePlatformSwitch={setPendingScroll}
      install={<InstallPanel product={product} entitlement={entitlement.data} owned={owned} />}
      favorite={<Favorite product={product} />}
      faq={<FaqSection faqs={faqs.data?.items} />}
      related={<RelatedProducts product={product} />}
      collectionsSection={<ProductCollections collections={bundles} />}
      comments={
        <ProductComments productId={product.id} rating={product.rating} myRating={product.myRating} />
      }
    />
  );
}

export function ProductScreen() {
  const { productId } = useParams();
  const product = useProduct(productId);
  const { Link } = usePlatform();
  return (
    <div data-screen="ProductScreen">
      {product.isPending ? (
        <>
          <div
            className="grid gap-6 px-[var(--page-gutter)] py-6 xl:grid-cols-[minmax(0,1fr)_20rem]"
            aria-hidden="true"
          >
            <div className="flex flex-col gap-4">
              <Skeleton className="h-10 w-2/3" />
              <Skeleton className="aspect-video" />
              <Skeleton className="h-40" />
            </div>
            <Skeleton className="aspect-[2/3]" />
          </div>
          <LoadingOverlay show label={T.loading} />
        </>
      ) : product.data ? (
        <Loaded product={product.data} />
      ) : (
        <EmptyState
          icon={<WarningIcon />}
          title={T.notFoundTitle}
          description={T.notFoundText}
          action={
            <Button variant="secondary" asChild>
              <Link to="/store">{T.backToStore}</Link>
            </Button>
          }
        />
      )}
    </div>
  );
}
