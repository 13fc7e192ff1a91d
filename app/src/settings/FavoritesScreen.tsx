import { EmptyState, HeartIcon, ProductCard, Skeleton, WarningIcon } from "@mavlet/ui";
import { useFavorites } from "../product/queries";
import { settingsTexts as T } from "./texts";

const GRID = "grid gap-5 sm:grid-cols-2 xl:grid-cols-3";

export function FavoritesScreen() {
  const favorites = useFavorites();
  const items = favorites.data;

  let body;
  if (!items && favorites.isPending) {
    body = (
      <div className={GRID} data-loading="">
        {Array.from({ length: 6 }, (_, i) => (
          <Skeleton key={i} className="aspect-[16/10] w-full rounded-[var(--radius-3xl)]" />
        ))}
      </div>
    );
  } else if (!items) {
    body = <EmptyState icon={<WarningIcon />} title={T.favoritesFailed} description={T.tryLater} />;
  } else if (items.length === 0) {
    body = <EmptyState icon={<HeartIcon />} title={T.favoritesEmpty} description={T.favoritesEmptyHint} />;
  } else {
    body = (
      <div className={GRID} data-favorites="">
        {items.map((product, index) => (
          <ProductCard key={product.id} product={product} index={index} />
        ))}
      </div>
    );
  }

  return (
    <section className="flex flex-col gap-6 px-[var(--page-gutter)] py-8" data-screen="FavoritesScreen">
      <header className="flex flex-col gap-2">
        <h1 className="text-2xl font-extrabold">{T.favorites}</h1>
        <p className="text-sm text-[var(--text-muted)]">{T.favoritesSubtitle}</p>
      </header>
      {body}
    </section>
  );
}
