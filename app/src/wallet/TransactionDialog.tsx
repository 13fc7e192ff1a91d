import { useState, type ReactNode } from "react";
import { Modal, Skeleton, formatDateTime, formatNumber, packTitle } from "@mavlet/ui";
import type { Order, WalletTransaction } from "@mavlet/ui/contract";
import { useWalletTransaction } from "./queries";
import { orderStatusLabels, walletTexts as T } from "./texts";
import { ReasonIcon, SignedAmount, TypeBadge, reasonTitle } from "./transactionParts";

function Row({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="flex items-center justify-between gap-3 py-2 text-sm">
      <dt className="text-muted">{label}</dt>
      <dd className="font-medium">{children}</dd>
    </div>
  );
}

/** One transaction in detail; a purchase or a refund also shows its order. */
export function TransactionDialog({ txn, onClose }: { txn: WalletTransaction | null; onClose: () => void }) {
  // The last transaction stays in the panel while it fades out after closing.
  const [shown, setShown] = useState(txn);
  if (txn && txn !== shown) setShown(txn);
  return (
    <Modal open={txn !== null} onClose={onClose} title={shown ? reasonTitle(shown.reason) : ""}>
      {shown && <TransactionDetail txn={shown} />}
    </Modal>
  );
}

function TransactionDetail({ txn }: { txn: WalletTransaction }) {
  const withOrder = txn.refId !== null && (txn.reason === "purchase" || txn.reason === "refund");
  return (
    <div className="flex flex-col gap-4" data-transaction={txn.id}>
      <div className="flex items-center gap-3">
        <span className="glass-inset grid size-11 place-items-center rounded-[var(--radius-2xl)] text-primary">
          <ReasonIcon reason={txn.reason} className="size-5" />
        </span>
        <TypeBadge type={txn.type} />
        <SignedAmount
          txn={txn}
          className={
            txn.type === "credit" ? "ms-auto text-lg font-bold text-success" : "ms-auto text-lg font-bold"
          }
        />
      </div>
      <dl className="divide-y divide-[var(--border)]">
        <Row label={T.date}>{formatDateTime(txn.createdAt)}</Row>
        <Row label={T.balanceAfter}>
          {formatNumber(txn.balanceAfter.amount)} {T.toman}
        </Row>
        {txn.refId !== null && (
          <Row label={T.reference}>
            <bdi dir="ltr" className="font-mono text-xs">
              {txn.refId}
            </bdi>
          </Row>
        )}
      </dl>
      {txn.note.trim() !== "" && (
        <section>
          <h3 className="text-sm font-semibold text-muted">{T.note}</h3>
          <p className="mt-1 text-sm leading-7" dir="auto">
            {txn.note}
          </p>
        </section>
      )}
      {withOrder && <OrderSection txnId={txn.id} refund={txn.reason === "refund"} />}
    </div>
  );
}

function OrderSection({ txnId, refund }: { txnId: string; refund: boolean }) {
  const detail = useWalletTransaction(txnId, true);
  let body: ReactNode;
  if (detail.isPending) {
    body = (
      <div className="flex flex-col gap-2">
        <Skeleton className="h-10" />
        <Skeleton className="h-10" />
      </div>
    );
  } else if (detail.isError || !detail.data.order) {
    body = <p className="text-sm text-muted">{T.orderUnavailable}</p>;
  } else {
    body = <OrderView order={detail.data.order} />;
  }
  return (
    <section className="glass-inset rounded-[var(--radius-2xl)] p-4" data-order="">
      <h3 className="mb-3 text-sm font-bold">{refund ? T.refundOrder : T.orderItems}</h3>
      {body}
    </section>
  );
}

function OrderView({ order }: { order: Order }) {
  return (
    <>
      <ul className="flex flex-col gap-2">
        {order.items.map((item) => (
          <li key={item.id || item.productId} className="flex items-center justify-between gap-3 text-sm">
            <bdi className="min-w-0 truncate">
              {packTitle({ title: item.productTitle, titleEn: item.productTitleEn ?? "" })}
            </bdi>
            <span className="shrink-0 font-medium">
              {formatNumber(item.amount.amount)} {T.toman}
            </span>
          </li>
        ))}
      </ul>
      <dl className="mt-3 divide-y divide-[var(--border)] border-t">
        <Row label={T.orderStatus}>{orderStatusLabels[order.status] ?? order.status}</Row>
        <Row label={T.orderAmount}>
          {formatNumber(order.amount.amount)} {T.toman}
        </Row>
        <Row label={T.orderId}>
          <bdi dir="ltr" className="font-mono text-xs">
            {order.id}
          </bdi>
        </Row>
      </dl>
    </>
  );
}
