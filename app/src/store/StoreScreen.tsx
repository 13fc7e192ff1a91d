import { useMemo } from "react";
import { Link, useSearchParams } from "react-router";
import { Button, CollectionDeck, EmptyState, PosterCard, StoreIcon, cx } from "@mavlet/ui";
import { MoreButton, SkeletonCards } from "./catalogParts";
import { FacetRail } from "./FacetRail";
import { useCatalogFacets, useCatalogPages, useCollections } from "./queries";
import { StoreToolbar } from "./StoreToolbar";
import { catalogQueryOf, parseStoreQuery, storeHeading } from "./storeQuery";
import { storeTexts as T } from "./texts";
import "./store.css";

const NO_FACETS = { genres: [], tags: [], platforms: [] };
const GRID = "grid grid-cols-[repeat(auto-fill,minmax(9.5rem,1fr))] gap-4";

/** The whole catalogue, filtered by what the address says and loaded 20 at a time. */
export function StoreScreen() {
  const [params] = useSearchParams();
  const query = useMemo(() => parseStoreQuery(params), [params]);
  const filter = catalogQueryOf(query);
  const facets = useCatalogFacets(filter);
  // Every filter starts from page 1: the page of the address only matters to the links it came by.
  const pages = useCatalogPages({ ...filter, sort: query.sort }, 20, true, true);
  const products = pages.data?.pages.flatMap((p) => p.items) ?? [];
  const total = pages.data?.pages[0]?.total;
  const busy = pages.isPlaceholderData;
  const collections = useCollections().data ?? [];

  let results;
  if (pages.isError && !pages.isFetchNextPageError) {
    results = (
      <EmptyState
        icon={<StoreIcon />}
        title={T.loadError}
        description={T.loadErrorText}
        action={<Button onClick={() => void pages.refetch()}>{T.retry}</Button>}
      />
    );
  } else if (!pages.data) {
    results = <SkeletonCards count={12} className={GRID} />;
  } else if (products.length === 0) {
    results = (
      <EmptyState
        icon={<StoreIcon />}
        title={T.noMatch}
        description={T.noMatchText}
        action={
          <Button asChild variant="secondary">
            <Link to="/store">{T.clearFilters}</Link>
          </Button>
        }
      />
    );
  } else {
    results = (
      <>
        <div className={cx(GRID, "transition-opacity", busy && "opacity-45")} aria-busy={busy || undefined}>
          {products.map((p, i) => (
            <PosterCard key={p.id} product={p} eager={i < 8} />
          ))}
        </div>
        <MoreButton
          hasNext={pages.hasNextPage && !busy}
          loading={pages.isFetchingNextPage}
          failed={pages.isFetchNextPageError}
          onMore={() => void pages.fetchNextPage()}
        />
      </>
    );
  }

  return (
    <section className="store-layout @container px-[var(--page-gutter)] py-6" data-screen="StoreScreen">
      <h1 className="sr-only">{storeHeading(query, facets.data)}</h1>
      <div className="store-columns">
        <FacetRail query={query} facets={facets.data ?? (facets.isError ? NO_FACETS : undefined)} />
        <div className="min-w-0">
          <StoreToolbar query={query} facetsLoaded={!!facets.data} total={total} busy={busy} />
          {results}
        </div>
        {collections.length > 0 && (
          <aside aria-label={T.collections} className="flex flex-col gap-4" data-collections-rail="">
            <h2 className="text-sm font-bold text-[var(--text-muted)]">{T.collections}</h2>
            {collections.map((c) => (
              <CollectionDeck key={c.id} collection={c} />
            ))}
          </aside>
        )}
      </div>
    </section>
  );
}
