import {
  DonationResult,
  PaymentCode,
  Wallet,
  WalletTransactionDetail,
  WalletTransactionPage,
} from "@mavlet/ui/contract";
import { command } from "../core/command";

export const walletApi = {
  getWallet: command("api_get_wallet", Wallet),
  getWalletTransactions: command(
    "api_get_wallet_transactions",
    WalletTransactionPage,
    (page: number = 1) => ({
      page,
    }),
  ),
  getWalletTransaction: command("api_get_wallet_transaction", WalletTransactionDetail, (txnId: string) => ({
    txnId,
  })),
  donate: command("api_donate", DonationResult, (amount: number) => ({ amount })),
  getPaymentCode: command("api_get_payment_code", PaymentCode),
};
