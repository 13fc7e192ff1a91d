import { useQuery } from "@tanstack/react-query";
import { supportApi } from "../support/api";
import { settingsApi } from "./api";

export const settingsKeys = {
  about: ["about-page"] as const,
  terms: ["install-terms"] as const,
  launcherVersion: ["settings", "launcher-version"] as const,
};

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

/**
 * The running launcher's version, as the core reports it with its diagnostics: known on the machine
 * itself, so the settings name it even when the update check cannot reach the service.
 */
export const useLauncherVersion = () =>
  useQuery({
    queryKey: settingsKeys.launcherVersion,
    queryFn: async () => (await supportApi.getSupportDiagnostics()).launcherVersion,
    staleTime: Infinity,
  });
