import type { Money } from "../contract/shared";
import { formatMoney } from "../format/format";
import { cx } from "../primitives/cx";

/**
 * A price, with the regular price struck through beside it when that is higher. `shown` is the
 * number on screen while the price counts up; whether there is a discount is the price's own
 * question, or every card would show a struck price until its count reached the end.
 */
export function PriceTag({
  price,
  regular,
  shown = price.amount,
  className,
}: {
  price: Money;
  regular: Money;
  shown?: number;
  className?: string;
}) {
  return (
    <span className={cx("flex items-baseline gap-2", className)} data-price="">
      <span className={cx("font-bold", price.amount === 0 && "text-[var(--success)]")}>
        {formatMoney({ amount: shown })}
      </span>
      {regular.amount > price.amount && (
        <s className="text-xs text-[var(--text-faint)]">{formatMoney(regular)}</s>
      )}
    </span>
  );
}
