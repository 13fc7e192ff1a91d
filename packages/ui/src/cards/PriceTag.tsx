import type { Money } from "../contract/shared";
import { formatMoney } from "../format/format";
import { cx } from "../primitives/cx";

/** A price, with the regular price struck through beside it when that is higher. */
export function PriceTag({
  amount,
  regular,
  className,
}: {
  amount: number;
  regular: Money;
  className?: string;
}) {
  return (
    <span className={cx("flex items-baseline gap-2", className)} data-price="">
      <span className={cx("font-bold", amount === 0 && "text-[var(--success)]")}>
        {formatMoney({ amount })}
      </span>
      {regular.amount > amount && <s className="text-xs text-[var(--text-faint)]">{formatMoney(regular)}</s>}
    </span>
  );
}
