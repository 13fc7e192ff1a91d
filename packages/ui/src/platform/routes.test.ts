import { describe, expect, it } from "vitest";
import { routes } from "./routes";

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
