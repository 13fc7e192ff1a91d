import { useState } from "react";
import { useSearchParams } from "react-router";
import { Button, CloseIcon, EmptyState, ProductCard, SearchIcon, TextInput, formatNumber } from "@mavlet/ui";
import { CatalogHeader, SkeletonCards } from "./catalogParts";
import { useCatalogPages } from "./queries";
import { storeTexts as T } from "./texts";
import { useDebouncedHref } from "./useDebouncedHref";

const GRID = "grid grid-cols-2 gap-4 @min-[56rem]:grid-cols-3";
const searchHref = (q: string) => (q ? `/store/search?${new URLSearchParams({ q })}` : "/store/search");

/** Search by name, Persian or English, 24 results at a time with a manual "more". */
export function SearchScreen() {
  const [params] = useSearchParams();
  const q = (params.get("q") ?? "").trim();
  const [text, setText] = useDebouncedHref(q, searchHref);
  const [typed, setTyped] = useState(false);
  const pages = useCatalogPages({ search: q }, 24, q !== "");
  const products = pages.data?.pages.flatMap((p) => p.items) ?? [];
  const total = pages.data?.pages[0]?.total ?? 0;
  const loading = q !== "" && !pages.data && !pages.isError;

  let line: string = T.searchIdle;
  if (loading) line = T.searching;
  else if (q && pages.data) line = total > 0 ? T.searchFound(formatNumber(total)) : T.searchNone;

  let body;
  if (!q) body = <EmptyState icon={<SearchIcon />} title={T.noTerm} description={T.noTermText} />;
  else if (pages.isError && !pages.isFetchNextPageError)
    body = <EmptyState icon={<SearchIcon />} title={T.searchFailed} description={T.tryLater} />;
  else if (!pages.data) body = <SkeletonCards count={6} shape="aspect-video" className={GRID} />;
  else if (products.length === 0)
    body = <EmptyState icon={<SearchIcon />} title={T.noResults} description={T.noResultsText} />;
  else
    body = (
      <>
        <div className={GRID}>
          {products.map((p, i) => (
            <ProductCard key={p.id} product={p} index={i} bareTitle animateIn={i < 24 && !typed} />
          ))}
        </div>
        {pages.hasNextPage && (
          <div className="mt-8 flex justify-center">
            <Button
              variant="secondary"
              loading={pages.isFetchingNextPage}
              onClick={() => void pages.fetchNextPage()}
            >
              {T.loadMore(formatNumber(products.length), formatNumber(total))}
            </Button>
          </div>
        )}
      </>
    );

  return (
    <section className="@container px-[var(--page-gutter)] py-6" data-screen="SearchScreen">
      <CatalogHeader title={T.search} line={line} />
      <div className="relative mb-6">
        <label htmlFor="search-q" className="sr-only">
          {T.searchLabel}
        </label>
        <TextInput
          id="search-q"
          type="search"
          autoFocus
          icon={<SearchIcon />}
          value={text}
          placeholder={T.searchPlaceholder}
          onChange={(e) => {
            setTyped(true);
            setText(e.target.value);
          }}
          className="pe-10"
        />
        {text && (
          <button
            type="button"
            aria-label={T.clearSearch}
            onClick={() => {
              setTyped(true);
              setText("");
            }}
            className="absolute end-2 top-1/2 grid size-8 -translate-y-1/2 place-items-center rounded-full text-[var(--text-faint)] hover:bg-white/5"
          >
            <CloseIcon className="size-4" />
          </button>
        )}
      </div>
      {body}
    </section>
  );
}
