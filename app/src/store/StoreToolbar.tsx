import { useRef } from "react";
import { Link, useNavigate } from "react-router";
import { CloseIcon, SearchIcon, TextInput, cx, formatNumber } from "@mavlet/ui";
import { PRICES, SORTS, activeFilterCount, storeHref, type StoreQuery, type StoreSort } from "./storeQuery";
import { storeTexts as T } from "./texts";
import { useDebouncedHref } from "./useDebouncedHref";
import { useInView } from "./useInView";

/** The store's sticky bar: search box, clear link, price, order and the live count of results. */
export function StoreToolbar({
  query,
  facetsLoaded,
  total,
  busy,
}: {
  query: StoreQuery;
  facetsLoaded: boolean;
  total: number | undefined;
  busy: boolean;
}) {
  const navigate = useNavigate();
  const [text, setText] = useDebouncedHref(query.q, (q) => storeHref(query, { q, page: 1 }));
  const marker = useRef<HTMLDivElement>(null);
  // The marker sits just above the bar: once it has scrolled away, the bar is stuck to the top.
  const stuck = !useInView(marker, { initial: true });
  const count = activeFilterCount(query);

  return (
    <>
      <div ref={marker} aria-hidden="true" className="h-px" />
      <div
        className={cx(
          "glass sticky top-0 z-10 mb-5 flex flex-wrap items-center gap-3 p-3 transition-[border-radius,box-shadow]",
          stuck ? "rounded-b-[var(--radius-2xl)] shadow-[var(--elev-glow)]" : "rounded-[var(--radius-2xl)]",
        )}
        data-stuck={stuck ? "" : undefined}
      >
        <label htmlFor="store-q" className="sr-only">
          {T.searchLabel}
        </label>
        <div className="min-w-[12rem] flex-1">
          <TextInput
            id="store-q"
            type="search"
            icon={<SearchIcon />}
            value={text}
            onChange={(e) => setText(e.target.value)}
            placeholder={T.storePlaceholder}
          />
        </div>
        {facetsLoaded && count > 0 && (
          <Link
            to="/store"
            title={T.clearFiltersTitle}
            className="inline-flex items-center gap-1.5 rounded-full border px-3 py-1.5 text-sm hover:border-[var(--danger)]"
            data-clear-filters=""
          >
            <CloseIcon className="size-4" />
            {T.clearFilters}
            <span className="rounded-full bg-white/10 px-1.5 text-xs">{formatNumber(count)}</span>
          </Link>
        )}
        <div role="group" aria-label={T.price} className="glass-inset flex rounded-full p-1">
          {PRICES.map((price) => (
            <Link
              key={price}
              to={storeHref(query, { price, page: 1 })}
              aria-current={query.price === price ? "true" : undefined}
              className="rounded-full px-3 py-1 text-sm text-[var(--text-muted)] aria-[current]:bg-[var(--primary)] aria-[current]:text-[var(--primary-foreground)]"
            >
              {T.prices[price]}
            </Link>
          ))}
        </div>
        <label htmlFor="store-sort" className="sr-only">
          {T.sortLabel}
        </label>
        <select
          id="store-sort"
          value={query.sort}
          onChange={(e) => void navigate(storeHref(query, { sort: e.target.value as StoreSort, page: 1 }))}
          className="h-11 rounded-[var(--radius-control)] border bg-[var(--surface-2)] px-3 text-sm"
        >
          {SORTS.map((sort) => (
            <option key={sort} value={sort}>
              {T.sorts[sort]}
            </option>
          ))}
        </select>
        <span aria-live="polite" className="ms-auto text-sm text-[var(--text-muted)]" data-live-count="">
          {total === undefined ? "" : busy ? T.searching : T.results(formatNumber(total))}
        </span>
      </div>
    </>
  );
}
