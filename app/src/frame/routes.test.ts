import { describe, expect, it } from "vitest";
import { navEntries, routeBuilders as routes } from "./routes";

describe("route builders", () => {
  it.each([
    [routes.storeHome(), "/store"],
    [routes.product({ id: "p 1" }), "/store/p 1"],
    [routes.browseTerm("tag", "a b"), "/store/browse?kind=tag&value=a%20b"],
    [routes.explore("نقش‌آفرینی"), `/store?genre=${encodeURIComponent("نقش‌آفرینی")}`],
    [routes.explore(), "/store"],
    [routes.search(""), "/store/search"],
    [routes.search("a&b"), "/store/search?q=a%26b"],
    [routes.timeline(), "/store/timeline"],
    [routes.library(), "/library"],
  ])("%s", (address, expected) => {
    expect(address).toBe(expected);
  });
});

describe("the rail's menu", () => {
  it("lists the nine items in their order, each at the address of its own screen", () => {
    expect(navEntries.map((e) => e.to)).toEqual([
      "/",
      "/store",
      "/library",
      "/favorites",
      "/wallet",
      "/poll",
      "/downloads",
      "/support",
      "/settings",
    ]);
    expect(navEntries.filter((e) => e.exact).map((e) => e.to)).toEqual(["/"]);
  });
});
