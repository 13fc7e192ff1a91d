import { termLabel, type TermKind } from "@mavlet/ui";
import type { CatalogFacets, Facet } from "@mavlet/ui/contract";
import type { CatalogQuery } from "./api";
import { storeTexts as T } from "./texts";

export const SORTS = ["newest", "updated", "bestselling", "price-desc", "price-asc"] as const;
export const PRICES = ["all", "free", "paid"] as const;
export type StoreSort = (typeof SORTS)[number];
export type StorePrice = (typeof PRICES)[number];

/** The store's whole filter state, as its address carries it. */
export interface StoreQuery {
  q: string;
  genres: string[];
  tags: string[];
  platforms: string[];
  price: StorePrice;
  sort: StoreSort;
  page: number;
}

export const DEFAULT_STORE_QUERY: StoreQuery = {
  q: "",
  genres: [],
  tags: [],
  platforms: [],
  price: "all",
  sort: "newest",
  page: 1,
};

/** The address parameter and the state list of each kind of term. */
export const TERM_LISTS = { genre: "genres", tag: "tags", platform: "platforms" } as const satisfies Record<
  TermKind,
  keyof StoreQuery
>;

function listOf(params: URLSearchParams, key: string): string[] {
  const seen = new Set<string>();
  for (const value of params.getAll(key)) {
    for (const part of value.split(",")) {
      const term = part.trim();
      if (term) seen.add(term);
    }
  }
  return [...seen];
}

const oneOf = <T extends string>(choices: readonly T[], value: string | null, fallback: T): T =>
  choices.includes(value as T) ? (value as T) : fallback;

export function parseStoreQuery(params: URLSearchParams): StoreQuery {
  const page = Number.parseInt(params.get("page") ?? "", 10);
  return {
    q: (params.get("q") ?? "").trim(),
    genres: listOf(params, "genre"),
    tags: listOf(params, "tag"),
    platforms: listOf(params, "platform"),
    price: oneOf(PRICES, params.get("price"), "all"),
    sort: oneOf(SORTS, params.get("sort"), "newest"),
    page: Number.isFinite(page) && page > 0 ? page : 1,
  };
}

/** The store's address for a state with some changes merged in; defaults are left out. */
export function storeHref(state: StoreQuery, changes: Partial<StoreQuery> = {}): string {
  const next = { ...state, ...changes };
  const params = new URLSearchParams();
  if (next.q) params.set("q", next.q);
  for (const [kind, list] of Object.entries(TERM_LISTS)) {
    for (const key of next[list]) params.append(kind, key);
  }
  if (next.price !== "all") params.set("price", next.price);
  if (next.sort !== "newest") params.set("sort", next.sort);
  if (next.page > 1) params.set("page", String(next.page));
  const query = params.toString();
  return query ? `/store?${query}` : "/store";
}

/** The changes that select a term, or drop it when it is selected already. */
export function toggledTerm(state: StoreQuery, kind: TermKind, key: string): Partial<StoreQuery> {
  const list = state[TERM_LISTS[kind]];
  return { [TERM_LISTS[kind]]: list.includes(key) ? list.filter((k) => k !== key) : [...list, key] };
}

/** What the catalogue is asked for a state, without its order and paging. */
export function catalogQueryOf(state: StoreQuery): CatalogQuery {
  return {
    ...(state.q ? { search: state.q } : {}),
    genre: state.genres,
    tag: state.tags,
    platform: state.platforms,
    ...(state.price !== "all" ? { price: state.price } : {}),
  };
}

/** The selected tags first, in facet order; then the others with the most products, at most `limit`. */
export function orderTagTerms(tags: readonly Facet[], selected: readonly string[], limit = 40): Facet[] {
  const key = (t: Facet) => t.slug || t.value;
  const chosen = tags.filter((t) => selected.includes(key(t)));
  const rest = tags
    .filter((t) => !selected.includes(key(t)))
    .sort((a, b) => b.productCount - a.productCount)
    .slice(0, limit);
  return [...chosen, ...rest];
}

/** How many filters are in force; the order is not one. */
export const activeFilterCount = (s: StoreQuery) =>
  (s.q ? 1 : 0) + s.genres.length + s.tags.length + s.platforms.length + (s.price !== "all" ? 1 : 0);

function labelList(labels: string[]): string {
  if (labels.length <= 2) return labels.join("، ");
  return `${labels.slice(0, 2).join("، ")} و ${labels.length - 2} ${T.headingOthers}`;
}

/** What the result list is, for screen readers. */
export function storeHeading(state: StoreQuery, facets: CatalogFacets | undefined): string {
  if (activeFilterCount(state) === 0 && state.sort === "newest") return T.headingAll;
  const parts: string[] = [];
  const lists = [
    [state.genres, facets?.genres],
    [state.tags, facets?.tags],
    [state.platforms, facets?.platforms],
  ] as const;
  for (const [keys, terms] of lists) {
    if (keys.length) parts.push(labelList(keys.map((k) => termLabel(terms ?? [], k))));
  }
  if (state.price !== "all") parts.push(T.prices[state.price]);
  if (state.q) parts.push(`«${state.q}»`);
  return parts.length ? `${T.headingSome}${parts.join(" · ")}` : T.headingEvery;
}
