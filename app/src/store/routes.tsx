import { StoreIcon, type RouteBuilders } from "@mavlet/ui";
import type { AreaRoute } from "../frame/areaRoute";
import { BrowseScreen } from "./BrowseScreen";
import { SearchScreen } from "./SearchScreen";
import { StoreScreen } from "./StoreScreen";
import { storeTexts } from "./texts";
import { TimelineScreen } from "./TimelineScreen";

const enc = encodeURIComponent;

/** The store's addresses as the shared components build them. */
export const storeLinks = {
  storeHome: () => "/store",
  // The kind is one of three fixed words; only the value comes from the service.
  browseTerm: (kind, value) => `/store/browse?kind=${kind}&value=${enc(value)}`,
  explore: (genre) => (genre ? `/store?genre=${enc(genre)}` : "/store"),
  search: (q) => (q ? `/store/search?q=${enc(q)}` : "/store/search"),
  timeline: () => "/store/timeline",
} satisfies Partial<RouteBuilders>;

// The fixed "store/…" paths rank above the product page's "store/:productId" in the router.
export const storeRoutes: AreaRoute[] = [
  { path: "store", element: <StoreScreen />, nav: { label: storeTexts.nav, Icon: StoreIcon, place: 1 } },
  { path: "store/browse", element: <BrowseScreen /> },
  { path: "store/search", element: <SearchScreen /> },
  { path: "store/timeline", element: <TimelineScreen /> },
];
