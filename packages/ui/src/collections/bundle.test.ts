import { describe, expect, it } from "vitest";
import { bundleDiscount, bundlePercent, bundleTotals } from "./bundle";

const product = (id: string, amount: number) => ({ id, price: { amount, currency: "IRT" as const } });
const bundle = (discountPercent: number, discountAmount: number, ...products: ReturnType<typeof product>[]) =>
  ({ discountPercent, discountAmount, products }) as Parameters<typeof bundleDiscount>[0][number];

const A = product("A", 100_001);
const B = product("B", 50_005);
const C = product("C", 30_000);

describe("bundleDiscount", () => {
  it.each([
    ["one set of a 20% bundle, floored per product", [bundle(20, 0, A, B)], ["A", "A", "B"], 20_001 + 10_001],
    ["two whole sets", [bundle(20, 0, A, B)], ["A", "B", "B", "A"], 2 * (20_001 + 10_001)],
    ["no set without every product", [bundle(20, 0, A, B)], ["A", "A"], 0],
    ["neither a percentage nor an amount", [bundle(0, 0, A, B)], ["A", "B"], 0],
    ["a bundle of one product", [bundle(50, 0, A)], ["A"], 0],
    ["a fixed amount above a price stops at 0", [bundle(0, 40_000, B, C)], ["B", "C"], 40_000 + 30_000],
    [
      "a unit used up by an earlier bundle earns nothing in a later one",
      [bundle(10, 0, A, B), bundle(0, 1_000, A, C)],
      ["A", "B", "C"],
      10_001 + 5_001 + 1_000,
    ],
    [
      "a later bundle still counts its sets from the whole cart",
      [bundle(10, 0, A, B), bundle(0, 1_000, A, C)],
      ["A", "A", "B", "C"],
      10_001 + 5_001 + 1_000 + 1_000,
    ],
    ["an empty cart", [bundle(20, 0, A, B)], [], 0],
  ])("%s", (_name, collections, units, saving) => {
    expect(bundleDiscount(collections, units)).toBe(saving);
  });
});

describe("bundlePercent", () => {
  it.each([
    [100_000, 83_000, { percent: 15, over: true }],
    [100_000, 80_000, { percent: 20, over: false }],
    [100_000, 97_000, { percent: 3, over: false }],
    [100_000, 95_500, { percent: 4, over: false }],
    [0, 0, { percent: 0, over: false }],
    [50_000, 60_000, { percent: 0, over: false }],
    [50_000, 50_000, { percent: 0, over: false }],
    [3, 0, { percent: 100, over: false }],
  ])("%i down to %i saves %o", (full, discounted, result) => {
    expect(bundlePercent(full, discounted)).toEqual(result);
  });
});

describe("bundleTotals", () => {
  it("sums the catalogue prices with and without the bundle's discount", () => {
    expect(bundleTotals(bundle(20, 0, A, B))).toEqual({ full: 150_006, discounted: 80_000 + 40_004 });
  });
});
