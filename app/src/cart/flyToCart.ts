import type { OriginRect } from "@mavlet/ui";

/** Sent on the window when a flying item lands on the cart button. */
export const CART_FLY_EVENT = "mavlet:cart-fly";
export const FLY_MS = 720;
const DEFAULT_COLOR = "#6d28d9";

/** A colour from outside (a product's cover colour) only when the stylesheet would read it as one. */
const usableColor = (color: string) => (CSS.supports("color", color) ? color : DEFAULT_COLOR);

/**
 * Flies a square from `origin` to the cart button, then calls `done`. Without the button, or when
 * the user asks for reduced motion, `done` runs at once. The landing is timed by a timer of the
 * animation's length rather than by the animation's own end, so that the items still go into the
 * cart when the webview does not play the animation (a hidden window).
 */
export function flyToCart(origin: OriginRect, color: string, done: () => void) {
  const anchor = document.querySelector("[data-cart-anchor]");
  if (matchMedia("(prefers-reduced-motion: reduce)").matches || !anchor) {
    done();
    return;
  }
  const tint = usableColor(color);
  const square = document.createElement("div");
  square.setAttribute("data-cart-fly", "");
  const size = 64;
  const x = origin.left + origin.width / 2;
  const y = origin.top + origin.height / 2;
  Object.assign(square.style, {
    position: "fixed",
    left: `${x - size / 2}px`,
    top: `${y - size / 2}px`,
    width: `${size}px`,
    height: `${size}px`,
    borderRadius: "var(--radius-2xl)",
    background: `radial-gradient(120% 120% at 20% 10%, color-mix(in oklch, ${tint} 85%, white 20%), transparent 60%), linear-gradient(150deg, ${tint}, color-mix(in oklch, ${tint} 35%, black))`,
    boxShadow: "0 18px 40px -10px oklch(0 0 0 / 0.7)",
    zIndex: "200",
    pointerEvents: "none",
  });
  document.body.append(square);
  const target = anchor.getBoundingClientRect();
  const dx = target.left + target.width / 2 - x;
  const dy = target.top + target.height / 2 - y;
  square.animate(
    [
      { transform: "translate(0, 0) scale(1) rotate(0deg)", opacity: 1 },
      {
        offset: 0.6,
        transform: `translate(${dx * 0.5}px, ${dy * 0.5 - 70}px) scale(0.75) rotate(-8deg)`,
        opacity: 1,
      },
      { transform: `translate(${dx}px, ${dy}px) scale(0.12) rotate(6deg)`, opacity: 0.3 },
    ],
    { duration: FLY_MS, easing: "cubic-bezier(0.5, 0, 0.2, 1)", fill: "forwards" },
  );
  setTimeout(() => {
    square.remove();
    dispatchEvent(new Event(CART_FLY_EVENT));
    done();
  }, FLY_MS);
}
