import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { toast, usePlatform } from "@mavlet/ui";
import { FavoriteProduct, type Product } from "@mavlet/ui/contract";
import { asCommandError, failureMessage } from "../core/errors";
import { libraryKeys } from "../library/queries";
import { useAuthStore } from "../session/authStore";
import { productApi } from "./api";
import { productTexts as T } from "./texts";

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

/**
 * Claiming a free product puts it into the library; one the user already owns lands there just the
 * same, without a message.
 */
export function useClaimFree(productId: string) {
  const queryClient = useQueryClient();
  const { navigate } = usePlatform();
  const refresh = () =>
    Promise.all([
      queryClient.invalidateQueries({ queryKey: libraryKeys.library, refetchType: "all" }),
      queryClient.invalidateQueries({ queryKey: productKeys.entitlement(productId), refetchType: "all" }),
    ]);
  return useMutation({
    mutationFn: () => productApi.claimFree(productId),
    onSuccess: () => {
      toast.success(T.claimed);
      void refresh();
      navigate("/library");
    },
    onError: (error) => {
      if (asCommandError(error)?.code === "ALREADY_OWNED") {
        void refresh();
        navigate("/library");
      } else toast.error(failureMessage(error, T.claimFailed));
    },
  });
}

/**
 * The heart of a product: the list changes at once and goes back if the service refuses; either
 * way it is read again afterwards.
 */
export function useFavoriteToggle(product: Product) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (favorited: boolean) => productApi.setFavorite(product.id, favorited),
    onMutate: async (favorited) => {
      await queryClient.cancelQueries({ queryKey: productKeys.favorites });
      const before = queryClient.getQueryData<FavoriteProduct[]>(productKeys.favorites);
      const others = (before ?? []).filter((f) => f.id !== product.id);
      const after = favorited
        ? [FavoriteProduct.parse({ ...product, favoritedAt: new Date().toISOString() }), ...others]
        : others;
      queryClient.setQueryData(productKeys.favorites, after);
      return { before };
    },
    onError: (_error, _favorited, context) => {
      queryClient.setQueryData(productKeys.favorites, context?.before);
      toast.error(T.favoriteFailed);
    },
    onSettled: () => queryClient.invalidateQueries({ queryKey: productKeys.favorites }),
  });
}
