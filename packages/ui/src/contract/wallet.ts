import { z } from "zod/mini";
import { Entitlement } from "./library";
import { Money, positiveInt, strictPage } from "./shared";

export const Wallet = z.object({ balance: Money, updatedAt: z.string() });
export type Wallet = z.infer<typeof Wallet>;

export const PaymentCode = z.object({ code: z.string() });
export type PaymentCode = z.infer<typeof PaymentCode>;

export const WalletTransaction = z.object({
  id: z.string(),
  type: z.enum(["credit", "debit"]),
  amount: Money,
  reason: z.enum(["topup", "purchase", "migration", "refund", "adjustment", "donation"]),
  refId: z.nullable(z.string()),
  note: z.string(),
  balanceAfter: Money,
  createdAt: z.string(),
});
export type WalletTransaction = z.infer<typeof WalletTransaction>;

export const WalletTransactionPage = strictPage(WalletTransaction);
export type WalletTransactionPage = z.infer<typeof WalletTransactionPage>;

export const OrderRefund = z.object({
  refundedAt: z.string(),
  amount: Money,
  accessRevoked: z.boolean(),
});

export const OrderItem = z.object({
  id: z._default(z.string(), ""),
  productId: z.string(),
  productTitle: z.string(),
  productTitleEn: z._default(z.nullable(z.string()), null),
  amount: Money,
  refund: z._default(z.nullable(OrderRefund), null),
});

export const Order = z.object({
  id: z.string(),
  amount: Money,
  status: z.enum(["pending", "paid", "failed", "refunded", "expired"]),
  source: z._default(z.enum(["store", "manual"]), "store"),
  createdAt: z.string(),
  paidAt: z.nullable(z.string()),
  items: z.array(OrderItem),
});
export type Order = z.infer<typeof Order>;

export const WalletTransactionDetail = z.object({
  transaction: WalletTransaction,
  order: z.nullable(Order),
});
export type WalletTransactionDetail = z.infer<typeof WalletTransactionDetail>;

export const DonationResult = z.object({ balance: Money, transaction: WalletTransaction });
export type DonationResult = z.infer<typeof DonationResult>;

export const AppliedDiscount = z.object({
  code: z.string(),
  kind: z.enum(["percent", "fixed"]),
  value: positiveInt(),
  amountOff: Money,
});
export type AppliedDiscount = z.infer<typeof AppliedDiscount>;

export const DiscountPreview = z.extend(AppliedDiscount, { total: Money, payable: Money });
export type DiscountPreview = z.infer<typeof DiscountPreview>;

export const PurchaseResult = z.object({
  order: Order,
  entitlements: z.array(Entitlement),
  walletBalance: Money,
  discount: z.optional(AppliedDiscount),
});
export type PurchaseResult = z.infer<typeof PurchaseResult>;
