import { describe, expect, it } from "vitest";
import { isNavActive } from "./nav";

describe("isNavActive", () => {
  it.each([
    ["/", "/", true, true],
    ["/store", "/", true, false],
    ["/store", "/store", false, true],
    ["/store/p-1", "/store", false, true],
    ["/store/search", "/store", false, true],
    ["/storefront", "/store", false, false],
    ["/support/new", "/support", false, true],
  ])("%s with item %s (exact %s): %s", (pathname, to, exact, active) => {
    expect(isNavActive(pathname, to, exact)).toBe(active);
  });
});
