import { CatalogFacets, CatalogPage, CollectionList, GenreList, TimelinePage } from "@mavlet/ui/contract";
import { command, itemsOnly } from "../core/command";

export interface CatalogQuery {
  search?: string;
  category?: string;
  price?: string;
  sort?: string;
  genre?: string | string[];
  tag?: string | string[];
  platform?: string | string[];
  page?: number;
  pageSize?: number;
}

export interface TimelineQuery {
  kind?: string;
  page?: number;
  pageSize?: number;
}

/** The catalogue: products, facets, bundles, genres and the release timeline. */
export const storeApi = {
  getCatalog: command("api_get_catalog", CatalogPage, (query: CatalogQuery = {}) => ({ query })),
  getCatalogFacets: command("api_get_catalog_facets", CatalogFacets, (query: CatalogQuery = {}) => ({
    query,
  })),
  getCollections: command("api_get_collections", itemsOnly(CollectionList)),
  getGenres: command("api_get_genres", itemsOnly(GenreList)),
  getTimeline: command("api_get_timeline", TimelinePage, (query: TimelineQuery = {}) => ({ query })),
};
