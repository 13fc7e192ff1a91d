import { useQuery } from "@tanstack/react-query";
import { useAuthStore } from "../session/authStore";
import { productApi } from "./api";

export const productKeys = {
  product: (id: string) => ["product", id] as const,
  /** Every entitlement at once, as a purchase marks them stale. */
  entitlements: ["entitlement"] as const,
  entitlement: (id: string) => ["entitlement", id] as const,
  faqs: (id: string) => ["faqs", id] as const,
  favorites: ["favorites"] as const,
};

const useSignedIn = () => useAuthStore((s) => s.user !== null);

export const useProduct = (id: string | undefined) =>
  useQuery({
    queryKey: productKeys.product(id ?? ""),
    queryFn: () => productApi.getProduct(id!),
    enabled: Boolean(id),
  });

/** Ownership changes behind the page's back (a purchase, a claim), so every mount asks again. */
export const useEntitlement = (id: string | undefined) => {
  const signedIn = useSignedIn();
  return useQuery({
    queryKey: productKeys.entitlement(id ?? ""),
    queryFn: () => productApi.getEntitlement(id!),
    enabled: signedIn && Boolean(id),
    staleTime: 30_000,
    refetchOnMount: "always",
  });
};

export const useProductFaqs = (id: string | undefined) =>
  useQuery({
    queryKey: productKeys.faqs(id ?? ""),
    queryFn: () => productApi.getProductFaqs(id!),
    enabled: Boolean(id),
  });

/** The user's favourites: the product page's heart and the favourites screen's list. */
export const useFavorites = () => {
  const signedIn = useSignedIn();
  return useQuery({
    queryKey: productKeys.favorites,
    queryFn: () => productApi.getFavorites(),
    enabled: signedIn,
    staleTime: 30_000,
    refetchOnMount: "always",
  });
};
