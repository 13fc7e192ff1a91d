import type { RouteBuilders } from "./types";

const enc = encodeURIComponent;

/** The addresses of the interface that shared components link to. */
export const routes: RouteBuilders = {
  storeHome: () => "/store",
  product: (p) => `/store/${p.id}`,
  browseTerm: (kind, value) => `/store/browse?kind=${kind}&value=${enc(value)}`,
  explore: (genre) => (genre ? `/store?genre=${enc(genre)}` : "/store"),
  search: (q) => (q ? `/store/search?q=${enc(q)}` : "/store/search"),
  timeline: () => "/store/timeline",
  library: () => "/library",
};
