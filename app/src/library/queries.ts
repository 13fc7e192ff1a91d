import { useQuery } from "@tanstack/react-query";
import { libraryApi } from "./api";

export const libraryKeys = { library: ["library"] as const, installGuides: ["install-guides"] as const };

/** The install guides of every platform; they change rarely, so an hour's copy serves. */
export const useInstallGuides = () =>
  useQuery({
    queryKey: libraryKeys.installGuides,
    queryFn: () => libraryApi.getInstallGuides(),
    staleTime: 60 * 60_000,
  });
