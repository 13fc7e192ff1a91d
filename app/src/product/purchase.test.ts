import { describe, expect, it } from "vitest";
import { mainAction, percentOff, type PurchaseProduct } from "./purchase";

const money = (amount: number) => ({ amount, currency: "IRT" as const });
const product = (over: Partial<PurchaseProduct> = {}): PurchaseProduct => ({
  published: true,
  comingSoon: false,
  supporterRelease: false,
  supporterPrice: null,
  price: money(100),
  ...over,
});

describe("the main action of the price block", () => {
  it.each([
    ["unpublished beats all", product({ published: false, comingSoon: true }), true, true, "preview"],
    ["coming soon", product({ comingSoon: true, price: money(0) }), false, false, "soon"],
    [
      "supporter",
      product({ supporterRelease: true, supporterPrice: money(5), price: money(0) }),
      false,
      false,
      "support",
    ],
    [
      "supporter owned",
      product({ supporterRelease: true, supporterPrice: money(5) }),
      true,
      false,
      "support",
    ],
    [
      "supporter in cart",
      product({ supporterRelease: true, supporterPrice: money(5) }),
      false,
      true,
      "supporterInCart",
    ],
    [
      "supporter without price is free",
      product({ supporterRelease: true, price: money(0) }),
      false,
      false,
      "claim",
    ],
    ["free owned", product({ price: money(0) }), true, false, "toLibrary"],
    ["free", product({ price: money(0) }), false, true, "claim"],
    ["paid", product(), false, false, "add"],
    ["paid owned can still be added", product(), true, false, "add"],
    ["paid in cart", product(), true, true, "inCart"],
  ] as const)("%s", (_name, p, owned, inCart, action) => {
    expect(mainAction(p, owned, inCart)).toBe(action);
  });

  it.each([
    [90_000, 120_000, 25],
    [100_000, 300_000, 67],
    [199_000, 200_000, 1],
  ])("%i against %i is %i percent off", (price, regular, percent) => {
    expect(percentOff(price, regular)).toBe(percent);
  });
});
