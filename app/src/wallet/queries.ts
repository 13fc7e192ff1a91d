import { useQuery } from "@tanstack/react-query";
import { walletApi } from "./api";

/** Marking ["wallet"] stale also marks every key under it (transactions). */
export const walletKeys = { wallet: ["wallet"] as const };

export const useWallet = (enabled = true) =>
  useQuery({ queryKey: walletKeys.wallet, queryFn: () => walletApi.getWallet(), enabled });
