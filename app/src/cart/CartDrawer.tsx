import { CartIcon } from "@mavlet/ui";

/** The top bar's cart button; the drawer with its lines and purchase comes with the cart screens. */
export function CartDrawer() {
  return (
    <span className="grid size-10 place-items-center text-[var(--text-muted)]" aria-hidden="true">
      <CartIcon />
    </span>
  );
}
