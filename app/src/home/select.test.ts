import { describe, expect, it } from "vitest";
import { Product } from "@mavlet/ui/contract";
import { sampleProduct } from "@mavlet/ui/contract/fixtures";
import { byBadge, newestReleases, spotlightPair, upcomingEvents, wallStride } from "./select";

const product = (id: string, over: Record<string, unknown> = {}) =>
  Product.parse(sampleProduct({ id, badge: null, ...over }));
const ids = (list: Array<{ id: string }>) => list.map((p) => p.id);

describe("wallStride", () => {
  it.each([
    [10, 7],
    [12, 7],
    [6, 7],
    [7, 6],
    [5, 6],
    [30, 7],
    [35, 6],
    [42, 11],
  ])("%i products: stride %i", (n, j) => {
    expect(wallStride(n)).toBe(j);
  });

  it("shows every product of the wall once per column when the stride shares no divisor", () => {
    const n = 10;
    const j = wallStride(n);
    const seen = new Set(Array.from({ length: n }, (_, t) => (0 + t * j) % n));
    expect(seen.size).toBe(n);
  });
});

describe("byBadge", () => {
  it("orders updated, bestseller, new, none, keeping ties in place", () => {
    const list = [
      product("a"),
      product("b", { badge: "new" }),
      product("c", { badge: "updated" }),
      product("d", { badge: "bestseller" }),
      product("e", { badge: "new" }),
    ];
    expect(ids(byBadge(list))).toEqual(["c", "d", "b", "e", "a"]);
  });
});

describe("newestReleases", () => {
  it("takes the six latest released, never a coming one", () => {
    const list = [
      ...Array.from({ length: 7 }, (_, i) => product(`p${i}`, { releasedAt: `2024-0${i + 1}-01T00:00:00Z` })),
      product("soon", { comingSoon: true, releasedAt: "2030-01-01T00:00:00Z" }),
      product("undated", { releasedAt: null }),
    ];
    expect(ids(newestReleases(list))).toEqual(["p6", "p5", "p4", "p3", "p2", "p1"]);
  });
});

describe("spotlightPair", () => {
  const available = (n: number) => Array.from({ length: n }, (_, i) => product(`a${i + 1}`));
  it.each<[string, Product[], string[]]>([
    ["no coming product and seven available: the sixth and seventh", available(7), ["a6", "a7"]],
    [
      "two coming products: those two",
      [...available(7), product("s1", { comingSoon: true }), product("s2", { comingSoon: true })],
      ["s1", "s2"],
    ],
    [
      "one coming product: it and the sixth",
      [...available(6), product("s1", { comingSoon: true })],
      ["s1", "a6"],
    ],
    ["three available: the first two", available(3), ["a1", "a2"]],
    ["one product: nothing", available(1), []],
  ])("%s", (_, list, expected) => {
    expect(ids(spotlightPair(list))).toEqual(expected);
  });
});

describe("upcomingEvents", () => {
  it("lists the coming and pre-ordered products, pre-orders first, without a date", () => {
    const list = [product("soon", { comingSoon: true }), product("out"), product("pre", { preOrder: true })];
    const events = upcomingEvents(list);
    expect(events.map((e) => [e.product.id, e.date, e.kind])).toEqual([
      ["pre", null, "release"],
      ["soon", null, "release"],
    ]);
  });
});
