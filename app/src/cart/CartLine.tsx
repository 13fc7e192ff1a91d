import { Link } from "react-router";
import {
  Badge,
  CoverArt,
  Hint,
  MinusIcon,
  PlusIcon,
  TitleMarquee,
  TrashIcon,
  formatMoney,
  formatNumber,
  packTitle,
} from "@mavlet/ui";
import { useCartStore, type CartItem } from "./cartStore";
import { cartTexts as T } from "./texts";

const STEP =
  "grid size-7 place-items-center rounded-full bg-white/5 hover:bg-white/10 disabled:pointer-events-none disabled:opacity-40";

/** One line of the drawer; following its links closes the drawer. */
export function CartLine({ line, onFollow }: { line: CartItem; onFollow: () => void }) {
  const setQty = useCartStore((s) => s.setQty);
  const remove = useCartStore((s) => s.remove);
  const to = `/store/${line.productId}`;
  const title = packTitle(line);
  return (
    <li className="glass-inset flex gap-3 rounded-[var(--radius-2xl)] p-2" data-cart-line={line.productId}>
      <Link to={to} onClick={onFollow} className="w-24 shrink-0" tabIndex={-1} aria-hidden="true">
        <CoverArt
          color={line.coverColor}
          image={line.image}
          className="aspect-video rounded-[var(--radius-control)]"
        />
      </Link>
      <div className="flex min-w-0 flex-1 flex-col gap-1">
        <Link to={to} onClick={onFollow} className="min-w-0 hover:text-[var(--accent)]">
          <TitleMarquee title={title} as="span" className="text-sm font-bold" />
        </Link>
        <div className="flex items-center gap-2 text-sm">
          <span className="font-semibold" data-line-amount="">
            {formatMoney({ amount: line.price * line.qty })}
          </span>
          {line.supporter && <Badge tone="coral">{T.supporter}</Badge>}
        </div>
        <div className="flex items-center gap-2 text-xs text-[var(--text-muted)]">
          <span>{T.qty}</span>
          <button
            type="button"
            aria-label={T.decrease}
            disabled={line.qty <= 1}
            onClick={() => setQty(line.productId, line.qty - 1)}
            className={STEP}
          >
            <MinusIcon className="size-3.5" />
          </button>
          <span className="min-w-5 text-center font-bold text-[var(--text)]" data-line-qty="">
            {formatNumber(line.qty)}
          </span>
          <button
            type="button"
            aria-label={T.increase}
            disabled={line.qty >= 99}
            onClick={() => setQty(line.productId, line.qty + 1)}
            className={STEP}
          >
            <PlusIcon className="size-3.5" />
          </button>
          <Hint label={T.remove}>
            <button
              type="button"
              aria-label={T.remove}
              onClick={() => remove(line.productId)}
              className="ms-auto rounded-full p-1.5 hover:bg-white/5 hover:text-[var(--danger)]"
            >
              <TrashIcon className="size-4" />
            </button>
          </Hint>
        </div>
      </div>
    </li>
  );
}
