import { useQuery } from "@tanstack/react-query";
import { CommandClient } from "../core/client";

export const walletKeys = { wallet: ["wallet"] as const };

export const useWallet = (enabled = true) =>
  useQuery({ queryKey: walletKeys.wallet, queryFn: () => CommandClient.getWallet(), enabled });
