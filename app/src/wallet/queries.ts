import { keepPreviousData, useQuery } from "@tanstack/react-query";
import { useAuthStore } from "../session/authStore";
import { walletApi } from "./api";

/** Every key begins with "wallet", so marking ["wallet"] stale also marks the history and details. */
export const walletKeys = {
  wallet: ["wallet"] as const,
  transactions: ["wallet", "transactions"] as const,
  transactionsPage: (page: number) => ["wallet", "transactions", page] as const,
  transaction: (id: string) => ["wallet", "transaction", id] as const,
};

const useSignedIn = () => useAuthStore((s) => s.user !== null);

export const useWallet = (enabled = true) => {
  const signedIn = useSignedIn();
  return useQuery({
    queryKey: walletKeys.wallet,
    queryFn: () => walletApi.getWallet(),
    enabled: enabled && signedIn,
    staleTime: 30_000,
  });
};

/** One page of the history; the page before stays on screen while the next one loads. */
export const useWalletTransactions = (page: number) => {
  const signedIn = useSignedIn();
  return useQuery({
    queryKey: walletKeys.transactionsPage(page),
    queryFn: () => walletApi.getWalletTransactions(page),
    enabled: signedIn,
    staleTime: 15_000,
    placeholderData: keepPreviousData,
  });
};

export const useWalletTransaction = (id: string, enabled: boolean) =>
  useQuery({
    queryKey: walletKeys.transaction(id),
    queryFn: () => walletApi.getWalletTransaction(id),
    enabled,
    staleTime: 60_000,
  });
