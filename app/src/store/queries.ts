import { keepPreviousData, useInfiniteQuery, useQuery } from "@tanstack/react-query";
import { storeApi, type CatalogQuery, type TimelineQuery } from "./api";

export const storeKeys = {
  catalog: (query: CatalogQuery) => ["catalog", query] as const,
  facets: (query: CatalogQuery) => ["catalog", "facets", query] as const,
  pages: (query: CatalogQuery, pageSize: number) => ["catalog", "pages", query, pageSize] as const,
  timeline: (query: TimelineQuery) => ["timeline", query] as const,
  timelineArchive: (kind: string | undefined, pageSize: number) =>
    ["timeline", "archive", kind ?? "all", pageSize] as const,
  collections: ["collections"] as const,
};

/** Another page exists while the pages so far hold fewer items than the whole list. */
export const nextPageAfter = (page: number, pageSize: number, total: number) =>
  page * pageSize < total ? page + 1 : undefined;

/** One page of the catalogue; the previous answer stays on screen while a new query loads. */
export const useCatalog = (query: CatalogQuery, enabled = true) =>
  useQuery({
    queryKey: storeKeys.catalog(query),
    queryFn: () => storeApi.getCatalog(query),
    enabled,
    placeholderData: keepPreviousData,
  });

export const useCatalogFacets = (query: CatalogQuery) =>
  useQuery({
    queryKey: storeKeys.facets(query),
    queryFn: () => storeApi.getCatalogFacets(query),
    placeholderData: keepPreviousData,
  });

/** The catalogue page by page from 1, for lists that grow as the user reaches their end. */
export const useCatalogPages = (query: CatalogQuery, pageSize = 24, enabled = true, keepPrevious = false) =>
  useInfiniteQuery({
    queryKey: storeKeys.pages(query, pageSize),
    queryFn: ({ pageParam }) => storeApi.getCatalog({ ...query, page: pageParam, pageSize }),
    initialPageParam: 1,
    getNextPageParam: (last, _all, asked) => nextPageAfter(asked, pageSize, last.total),
    enabled,
    placeholderData: keepPrevious ? keepPreviousData : undefined,
  });

/** One page of the timeline, as the home screen's teaser shows it. */
export const useTimeline = (query: TimelineQuery) =>
  useQuery({ queryKey: storeKeys.timeline(query), queryFn: () => storeApi.getTimeline(query) });

/** The release and update archive, page by page; the kind is sent as given, "all" included. */
export const useTimelinePages = (kind?: string, pageSize = 40) =>
  useInfiniteQuery({
    queryKey: storeKeys.timelineArchive(kind, pageSize),
    queryFn: ({ pageParam }) => storeApi.getTimeline({ kind, page: pageParam, pageSize }),
    initialPageParam: 1,
    getNextPageParam: (last, _all, asked) => nextPageAfter(asked, pageSize, last.total),
  });

export const useCollections = () =>
  useQuery({
    queryKey: storeKeys.collections,
    queryFn: () => storeApi.getCollections(),
    staleTime: 60_000,
  });
