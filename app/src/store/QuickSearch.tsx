import { useEffect, useId, useRef, useState, type KeyboardEvent } from "react";
import { useLocation, useNavigate } from "react-router";
import { create } from "zustand";
import {
  CloseIcon,
  CoverArt,
  SearchIcon,
  Skeleton,
  TextInput,
  displayTitle,
  formatMoney,
  formatNumber,
  useDebouncedValue,
  usePlatform,
} from "@mavlet/ui";
import { useCatalog } from "./queries";
import { storeTexts as T } from "./texts";

interface QuickSearchState {
  query: string;
  setQuery: (query: string) => void;
  clear: () => void;
}

/** The text of the top bar's search box. */
export const useQuickSearchStore = create<QuickSearchState>()((set) => ({
  query: "",
  setQuery: (query) => set({ query }),
  clear: () => set({ query: "" }),
}));

/** The next active result: -1 is none; moving below it wraps to the last, past the last back to none. */
export function stepActive(index: number, step: 1 | -1, count: number): number {
  const next = index + step;
  if (next < -1) return count - 1;
  if (next > count - 1) return -1;
  return next;
}

/** The top bar's search: ten results as the user types, with keyboard choice, or all on the search page. */
export function QuickSearch() {
  const { query, setQuery, clear } = useQuickSearchStore();
  const { routes } = usePlatform();
  const navigate = useNavigate();
  const location = useLocation();
  const id = useId();
  const box = useRef<HTMLDivElement>(null);
  const input = useRef<HTMLInputElement>(null);
  const [open, setOpen] = useState(false);
  const text = query.trim();
  const term = useDebouncedValue(text, 250);
  const typing = term !== text;
  const results = useCatalog({ search: term, pageSize: 10 }, term !== "");
  const fresh = results.data && !results.isPlaceholderData ? results.data : undefined;
  const items = typing ? [] : (fresh?.items ?? []);
  const total = fresh?.total ?? 0;
  // The active result belongs to the term it was chosen in: a new term starts with none.
  const [active, setActive] = useState({ term, index: -1 });
  const index = active.term === term ? active.index : -1;
  const shown = open && text !== "";

  useEffect(() => setOpen(false), [location]);

  useEffect(() => {
    if (!shown) return;
    const press = (event: PointerEvent) => {
      if (box.current && !box.current.contains(event.target as Node)) {
        setOpen(false);
        clear();
      }
    };
    document.addEventListener("pointerdown", press);
    return () => document.removeEventListener("pointerdown", press);
  }, [shown, clear]);

  const go = (to: string) => {
    setOpen(false);
    clear();
    input.current?.blur();
    void navigate(to);
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if ((event.key === "ArrowDown" || event.key === "ArrowUp") && shown && items.length > 0) {
      event.preventDefault();
      setActive({ term, index: stepActive(index, event.key === "ArrowDown" ? 1 : -1, items.length) });
    } else if (event.key === "Enter") {
      event.preventDefault();
      const chosen = shown ? items[index] : undefined;
      if (chosen) go(routes.product(chosen));
      else if (text) go(routes.search(text));
    } else if (event.key === "Escape") {
      setOpen(false);
      clear();
      input.current?.blur();
    }
  };

  const loading = typing || (results.isFetching && !fresh);
  return (
    <div ref={box} role="search" className="app-no-drag relative w-full max-w-[22rem]" data-quick-search="">
      <TextInput
        ref={input}
        variant="glass"
        icon={<SearchIcon />}
        value={query}
        role="combobox"
        aria-label={T.quickSearchLabel}
        aria-expanded={shown}
        aria-controls={`${id}-list`}
        aria-autocomplete="list"
        aria-activedescendant={shown && index >= 0 ? `${id}-${index}` : undefined}
        placeholder={T.quickSearchPlaceholder}
        onFocus={() => setOpen(true)}
        onChange={(event) => {
          setQuery(event.target.value);
          setOpen(true);
        }}
        onKeyDown={onKeyDown}
        className="pe-9"
      />
      {query && (
        <button
          type="button"
          aria-label={T.clearSearch}
          onClick={() => {
            clear();
            setOpen(false);
            input.current?.focus();
          }}
          className="absolute end-1.5 top-1/2 grid size-8 -translate-y-1/2 place-items-center rounded-full text-[var(--text-faint)] hover:bg-white/5"
        >
          <CloseIcon className="size-4" />
        </button>
      )}
      {shown && (
        <div
          className="glass absolute start-0 top-full z-50 mt-2 w-[min(46rem,calc(100vw-22rem))] rounded-[var(--radius-2xl)] p-4 shadow-[var(--elev-cinematic)]"
          data-quick-panel=""
        >
          <p className="mb-3 flex items-center justify-between gap-2 text-sm font-bold">
            <bdi>{T.resultsFor(text)}</bdi>
            {!typing && total > 0 && (
              <span className="text-xs text-[var(--text-muted)]">{formatNumber(total)}</span>
            )}
          </p>
          {loading ? (
            <div className="grid grid-cols-5 gap-3" aria-hidden="true">
              {Array.from({ length: 5 }, (_, i) => (
                <Skeleton key={i} className="aspect-[2/3]" />
              ))}
            </div>
          ) : items.length === 0 ? (
            <div className="py-6 text-center">
              <p className="font-bold">{T.noResults}</p>
              <p className="mt-1 text-sm text-[var(--text-muted)]">{T.quickNoResultsText}</p>
            </div>
          ) : (
            <ul
              id={`${id}-list`}
              role="listbox"
              aria-label={T.resultsFor(text)}
              className="grid grid-cols-5 gap-3"
            >
              {items.map((p, i) => (
                <li
                  key={p.id}
                  id={`${id}-${i}`}
                  role="option"
                  aria-selected={i === index}
                  onClick={() => go(routes.product(p))}
                  className="flex cursor-pointer flex-col gap-1.5 rounded-[var(--radius-control)] p-1 hover:bg-white/5 aria-selected:bg-white/10"
                >
                  <CoverArt
                    color={p.coverColor}
                    image={p.poster ?? p.thumb ?? p.banner}
                    sizes="8rem"
                    className="aspect-[2/3] rounded-[var(--radius-control)]"
                  />
                  <bdi className="line-clamp-2 text-xs font-semibold">{displayTitle(p)}</bdi>
                  {!p.comingSoon && (
                    <span className="text-xs text-[var(--text-muted)]">{formatMoney(p.price)}</span>
                  )}
                </li>
              ))}
            </ul>
          )}
          <button
            type="button"
            onClick={() => go(routes.search(text))}
            className="mt-4 w-full rounded-[var(--radius-control)] bg-white/5 py-2 text-sm hover:bg-white/10"
          >
            {T.allResults}
            {!typing && total > 0 && ` (${formatNumber(total)})`}
          </button>
        </div>
      )}
    </div>
  );
}
