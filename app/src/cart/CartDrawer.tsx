import { useEffect, useRef, useState } from "react";
import { Link } from "react-router";
import * as Dialog from "@radix-ui/react-dialog";
import { AnimatePresence, m } from "motion/react";
import {
  Button,
  CartIcon,
  CloseIcon,
  Hint,
  TextInput,
  TrashIcon,
  bundleDiscount,
  formatDeduction,
  formatMoney,
  formatNumber,
} from "@mavlet/ui";
import { useCollections } from "../store/queries";
import { CartLine } from "./CartLine";
import { cartCount, cartTotal, useCartStore } from "./cartStore";
import { CART_FLY_EVENT } from "./flyToCart";
import { cartTexts as T } from "./texts";
import { useCheckout } from "./useCheckout";

const PULSE: Keyframe[] = [
  { transform: "scale(1)" },
  { transform: "scale(1.4)" },
  { transform: "scale(0.9)" },
  { transform: "scale(1)" },
];

/** The top bar's cart button: the anchor items fly to, and the door to the drawer. */
function CartButton({ count, onOpen }: { count: number; onOpen: () => void }) {
  const icon = useRef<HTMLSpanElement>(null);
  useEffect(() => {
    const pulse = () =>
      icon.current?.animate(PULSE, { duration: 460, easing: "cubic-bezier(0.22, 1, 0.36, 1)" });
    addEventListener(CART_FLY_EVENT, pulse);
    return () => removeEventListener(CART_FLY_EVENT, pulse);
  }, []);
  return (
    <button
      type="button"
      data-cart-anchor=""
      aria-label={T.cart}
      onClick={onOpen}
      className="app-no-drag relative grid size-10 place-items-center rounded-full text-[var(--text-muted)] hover:bg-white/5 hover:text-[var(--text)]"
    >
      <span ref={icon} className="grid place-items-center">
        <CartIcon />
      </span>
      {count > 0 && (
        <span
          className="absolute -end-0.5 -top-0.5 grid min-w-5 place-items-center rounded-full bg-[var(--coral)] px-1 text-[0.65rem] font-bold text-white"
          data-cart-count=""
        >
          {formatNumber(count)}
        </span>
      )}
    </button>
  );
}

function Row({ label, value, children }: { label: string; value: string; children?: React.ReactNode }) {
  return (
    <div className="flex items-center justify-between gap-2 text-sm">
      <span className="flex items-center gap-1 text-[var(--text-muted)]">
        {label}
        {children}
      </span>
      <span className="font-semibold">{value}</span>
    </div>
  );
}

export function CartDrawer() {
  const items = useCartStore((s) => s.items);
  const clear = useCartStore((s) => s.clear);
  const collections = useCollections();
  const [open, setOpen] = useState(false);
  const checkout = useCheckout(() => setOpen(false));
  const { setAccepted } = checkout;
  // The consent is given for one visit of the drawer only.
  useEffect(() => {
    if (!open) setAccepted(false);
  }, [open, setAccepted]);

  const count = cartCount(items);
  const total = cartTotal(items);
  const bundle = bundleDiscount(collections.data ?? [], checkout.units);
  const off = checkout.preview?.amountOff.amount ?? 0;
  const payable = Math.max(0, total - bundle - off);
  const close = () => setOpen(false);

  return (
    <Dialog.Root open={open} onOpenChange={setOpen}>
      <CartButton count={count} onOpen={() => setOpen(true)} />
      <AnimatePresence>
        {open && (
          <Dialog.Portal forceMount>
            <Dialog.Content asChild forceMount aria-describedby={undefined}>
              {/* The backdrop is inside the dialog so that it stays a button the user can reach. */}
              <div className="fixed inset-0 z-50">
                <m.button
                  type="button"
                  aria-label={T.closeBackdrop}
                  onClick={close}
                  className="modal-veil absolute inset-0 cursor-default bg-black/60"
                  initial={{ opacity: 0 }}
                  animate={{ opacity: 1 }}
                  exit={{ opacity: 0 }}
                />
                <m.div
                  className="glass absolute inset-y-0 left-0 flex w-[22rem] max-w-[88vw] flex-col"
                  initial={{ x: "-100%" }}
                  animate={{ x: 0 }}
                  exit={{ x: "-100%" }}
                  transition={{ type: "spring", stiffness: 320, damping: 34 }}
                  data-cart-drawer=""
                >
                  <header className="flex items-center gap-2 border-b border-[var(--glass-border)] p-4">
                    <div className="min-w-0 flex-1">
                      <Dialog.Title className="text-lg font-bold">{T.cart}</Dialog.Title>
                      <p className="text-xs text-[var(--text-muted)]">{T.count(count)}</p>
                    </div>
                    {count > 0 && (
                      <Hint label={T.clearHint}>
                        <Button variant="ghost" size="sm" onClick={clear}>
                          <TrashIcon className="size-4" />
                          {T.clear}
                        </Button>
                      </Hint>
                    )}
                    <Dialog.Close
                      aria-label={T.close}
                      className="rounded-full p-2 text-[var(--text-muted)] hover:bg-white/5 hover:text-[var(--text)]"
                    >
                      <CloseIcon className="size-5" />
                    </Dialog.Close>
                  </header>

                  {count === 0 ? (
                    <div className="flex flex-1 flex-col items-center justify-center gap-3 p-6 text-center">
                      <p className="text-sm text-[var(--text-muted)]">{T.empty}</p>
                      <Button asChild variant="secondary" size="sm">
                        <Link to="/store" onClick={close}>
                          {T.goStore}
                        </Link>
                      </Button>
                    </div>
                  ) : (
                    <>
                      <ul className="flex flex-1 flex-col gap-3 overflow-y-auto p-4">
                        {items.map((line) => (
                          <CartLine key={line.productId} line={line} onFollow={close} />
                        ))}
                      </ul>
                      <footer className="flex flex-col gap-3 border-t border-[var(--glass-border)] p-4">
                        <form
                          noValidate
                          className="flex gap-2"
                          onSubmit={(event) => {
                            event.preventDefault();
                            void checkout.applyCode();
                          }}
                        >
                          <TextInput
                            value={checkout.code}
                            onChange={(event) => checkout.setCode(event.target.value)}
                            placeholder={T.code}
                            aria-label={T.code}
                            dir="ltr"
                          />
                          <Button type="submit" variant="secondary" disabled={checkout.previewBusy}>
                            {checkout.previewBusy ? T.applying : T.apply}
                          </Button>
                        </form>
                        <Row label={T.total} value={formatMoney({ amount: total })} />
                        {bundle > 0 && <Row label={T.bundle} value={formatDeduction({ amount: bundle })} />}
                        {checkout.preview && (
                          <Row
                            label={T.discount(
                              checkout.preview.code,
                              checkout.preview.kind,
                              checkout.preview.value,
                            )}
                            value={formatDeduction(checkout.preview.amountOff)}
                          >
                            <Hint label={T.removeCode}>
                              <button
                                type="button"
                                aria-label={T.removeCode}
                                onClick={checkout.removeCode}
                                className="rounded-full p-0.5 hover:text-[var(--danger)]"
                              >
                                <CloseIcon className="size-3.5" />
                              </button>
                            </Hint>
                          </Row>
                        )}
                        <Row label={T.payable} value={formatMoney({ amount: payable })} />
                        <label className="flex items-center gap-2 text-xs text-[var(--text-muted)]">
                          <input
                            type="checkbox"
                            checked={checkout.accepted}
                            onChange={(event) => checkout.setAccepted(event.target.checked)}
                            className="size-4 accent-[var(--primary)]"
                          />
                          <span>
                            <Link
                              to="/terms"
                              onClick={close}
                              className="text-[var(--accent)] hover:underline"
                            >
                              {T.terms}
                            </Link>{" "}
                            {T.consent}
                          </span>
                        </label>
                        <Button
                          size="lg"
                          disabled={checkout.buying || !checkout.accepted}
                          aria-busy={checkout.buying || undefined}
                          onClick={() => void checkout.buy()}
                        >
                          {checkout.buying && (
                            <span
                              aria-hidden="true"
                              className="size-4 animate-spin rounded-full border-2 border-current border-t-transparent"
                            />
                          )}
                          {checkout.buying ? T.buying : T.buy}
                        </Button>
                      </footer>
                    </>
                  )}
                </m.div>
              </div>
            </Dialog.Content>
          </Dialog.Portal>
        )}
      </AnimatePresence>
    </Dialog.Root>
  );
}
