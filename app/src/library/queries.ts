import { useQuery } from "@tanstack/react-query";
import { useAuthStore } from "../session/authStore";
import { libraryApi } from "./api";

export const libraryKeys = {
  library: ["library"] as const,
  downloadLinks: (productId: string) => ["download-links", productId] as const,
  installGuides: ["install-guides"] as const,
};

/** What the user owns; bought or claimed elsewhere, so every mount asks again. */
export const useLibrary = () => {
  const signedIn = useAuthStore((s) => s.user !== null);
  return useQuery({
    queryKey: libraryKeys.library,
    queryFn: () => libraryApi.getLibrary(),
    enabled: signedIn,
    staleTime: 30_000,
    refetchOnMount: "always",
  });
};

/** The manual download links of one product, asked only while its dialog is open. */
export const useDownloadLinks = (productId: string, open: boolean) =>
  useQuery({
    queryKey: libraryKeys.downloadLinks(productId),
    queryFn: () => libraryApi.getDownloadLinks(productId),
    enabled: open && productId !== "",
  });

/** The platform install guides; they change rarely. Also read by the new-ticket screen. */
export const useInstallGuides = () =>
  useQuery({
    queryKey: libraryKeys.installGuides,
    queryFn: () => libraryApi.getInstallGuides(),
    staleTime: 60 * 60_000,
  });
