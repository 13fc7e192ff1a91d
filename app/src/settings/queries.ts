import { useQuery } from "@tanstack/react-query";
import { settingsApi } from "./api";

export const settingsKeys = { about: ["about-page"] as const, terms: ["install-terms"] as const };

const PAGE_FRESH_MS = 30 * 60_000;

export const useAboutPage = () =>
  useQuery({
    queryKey: settingsKeys.about,
    queryFn: () => settingsApi.getAboutPage(),
    staleTime: PAGE_FRESH_MS,
  });

export const useInstallTerms = () =>
  useQuery({
    queryKey: settingsKeys.terms,
    queryFn: () => settingsApi.getInstallTerms(),
    staleTime: PAGE_FRESH_MS,
  });
