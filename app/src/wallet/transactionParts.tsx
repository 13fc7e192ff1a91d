import type { ComponentType } from "react";
import {
  Badge,
  CartIcon,
  HeartIcon,
  HistoryIcon,
  LayersIcon,
  PlusIcon,
  SparkleIcon,
  formatNumber,
  type IconProps,
} from "@mavlet/ui";
import type { WalletTransaction } from "@mavlet/ui/contract";
import { reasonLabels, walletTexts as T } from "./texts";

const REASON_ICONS: Record<WalletTransaction["reason"], ComponentType<IconProps>> = {
  topup: PlusIcon,
  purchase: CartIcon,
  refund: HistoryIcon,
  adjustment: SparkleIcon,
  migration: LayersIcon,
  donation: HeartIcon,
};

const known = (reason: string): reason is WalletTransaction["reason"] => reason in reasonLabels;

/** The row label of a reason; one the interface does not know reads as an adjustment. */
export const reasonLabel = (reason: string): string =>
  known(reason) ? reasonLabels[reason] : reasonLabels.adjustment;

/** The dialog title of a reason; one the interface does not know gets the general title. */
export const reasonTitle = (reason: string): string => (known(reason) ? reasonLabels[reason] : T.detailTitle);

export function ReasonIcon({ reason, className }: { reason: string; className?: string }) {
  const Icon = known(reason) ? REASON_ICONS[reason] : REASON_ICONS.adjustment;
  return <Icon className={className} />;
}

export function TypeBadge({ type }: { type: WalletTransaction["type"] }) {
  return type === "credit" ? (
    <Badge tone="success">{T.credit}</Badge>
  ) : (
    <Badge tone="danger">{T.debit}</Badge>
  );
}

/**
 * "+" or "−" before the amount, left to right. The sign and the digits are isolated together:
 * otherwise the Persian digits join the Persian word after them into one right-to-left run and the
 * sign ends up after the number.
 */
export function SignedAmount({ txn, className }: { txn: WalletTransaction; className?: string }) {
  const sign = txn.type === "credit" ? "+" : "\u2212";
  return (
    <span dir="ltr" className={className} data-signed-amount="">
      {`\u2066${sign}${formatNumber(txn.amount.amount)}\u2069 ${T.toman}`}
    </span>
  );
}
