import { m } from "motion/react";
import { formatDateTime, formatNumber } from "@mavlet/ui";
import type { WalletTransaction } from "@mavlet/ui/contract";
import { walletTexts as T } from "./texts";
import { ReasonIcon, SignedAmount, TypeBadge, reasonLabel } from "./transactionParts";

/** One line of the history; it opens the transaction's detail. */
export function WalletTransactionRow({
  txn,
  index,
  onOpen,
}: {
  txn: WalletTransaction;
  index: number;
  onOpen: (txn: WalletTransaction) => void;
}) {
  return (
    <m.li
      initial={{ opacity: 0, y: 8 }}
      animate={{ opacity: 1, y: 0 }}
      transition={{ delay: Math.min(index * 0.035, 0.3) }}
    >
      <button
        type="button"
        onClick={() => onOpen(txn)}
        className="glass-inset flex w-full items-center gap-3 rounded-[var(--radius-2xl)] p-3 text-start transition-colors hover:bg-white/5"
        data-transaction-row={txn.id}
      >
        <span
          className={
            txn.type === "credit"
              ? "grid size-10 shrink-0 place-items-center rounded-full bg-success/15 text-success"
              : "grid size-10 shrink-0 place-items-center rounded-full bg-danger/15 text-danger"
          }
        >
          <ReasonIcon reason={txn.reason} className="size-5" />
        </span>
        <span className="flex min-w-0 flex-1 flex-col gap-1">
          <span className="flex items-center gap-2">
            <span className="font-semibold">{reasonLabel(txn.reason)}</span>
            <TypeBadge type={txn.type} />
          </span>
          <span className="text-xs text-faint">{formatDateTime(txn.createdAt)}</span>
        </span>
        <span className="flex shrink-0 flex-col items-end gap-1">
          <SignedAmount
            txn={txn}
            className={txn.type === "credit" ? "font-bold text-success" : "font-bold"}
          />
          <span className="text-xs text-muted">
            {T.rowBalance}
            {formatNumber(txn.balanceAfter.amount)}
          </span>
        </span>
      </button>
    </m.li>
  );
}
