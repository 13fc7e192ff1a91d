import { describe, expect, it } from "vitest";
import type { CatalogFacets, Facet } from "@mavlet/ui/contract";
import {
  DEFAULT_STORE_QUERY,
  activeFilterCount,
  catalogQueryOf,
  orderTagTerms,
  parseStoreQuery,
  storeHeading,
  storeHref,
  toggledTerm,
  type StoreQuery,
} from "./storeQuery";

const parse = (search: string) => parseStoreQuery(new URLSearchParams(search));
const state = (over: Partial<StoreQuery> = {}): StoreQuery => ({ ...DEFAULT_STORE_QUERY, ...over });
const facet = (slug: string, label: string, productCount = 1, value = slug): Facet => ({
  value,
  label,
  slug,
  color: "",
  productCount,
});

describe("parseStoreQuery", () => {
  it.each<[string, Partial<StoreQuery>]>([
    ["", {}],
    ["?genre=a,b&genre=b&genre=%20c", { genres: ["a", "b", "c"] }],
    ["?sort=cheapest&price=any&page=-3", {}],
    ["?q=%20%20witcher%20&tag=x,,y,&platform=pc", { q: "witcher", tags: ["x", "y"], platforms: ["pc"] }],
    ["?price=free&sort=price-asc&page=3", { price: "free", sort: "price-asc", page: 3 }],
    ["?price=paid&sort=updated&page=abc", { price: "paid", sort: "updated" }],
    ["?page=0", {}],
    ["?page=2.7", { page: 2 }],
  ])("%s", (search, expected) => {
    expect(parse(search)).toEqual(state(expected));
  });
});

describe("storeHref", () => {
  it("gives exactly /store for the defaults and for unrecognised values", () => {
    expect(storeHref(DEFAULT_STORE_QUERY)).toBe("/store");
    expect(storeHref(parse("?sort=cheapest&price=any&page=-3"))).toBe("/store");
  });

  it.each([
    "?q=the+witcher",
    "?genre=rpg&genre=open+world&tag=%D9%81%D8%A7%D8%B1%D8%B3%DB%8C",
    "?genre=a&tag=b&platform=c&price=free&sort=bestselling&page=4",
    "?q=a%26b%3Dc&platform=pc&platform=console",
  ])("reads back what it writes: %s", (search) => {
    const read = parse(search);
    expect(storeHref(read)).toBe(`/store${search}`);
    expect(parse(storeHref(read).slice("/store".length))).toEqual(read);
  });

  it("writes each term of a list as a pair of its own", () => {
    expect(storeHref(state(), { genres: ["a", "b c"] })).toBe("/store?genre=a&genre=b+c");
  });

  it("drops the page when toggling a selected tag off", () => {
    const from = parse("?tag=x&tag=y&page=3");
    expect(storeHref(from, { ...toggledTerm(from, "tag", "x"), page: 1 })).toBe("/store?tag=y");
    expect(toggledTerm(from, "genre", "g")).toEqual({ genres: ["g"] });
  });
});

describe("catalogQueryOf and the filter count", () => {
  it("leaves out an empty search and the price 'all', and never counts the order", () => {
    expect(catalogQueryOf(state({ sort: "updated" }))).toEqual({ genre: [], tag: [], platform: [] });
    const full = state({ q: "x", genres: ["a"], tags: ["b", "c"], platforms: ["pc"], price: "free" });
    expect(catalogQueryOf(full)).toEqual({
      search: "x",
      genre: ["a"],
      tag: ["b", "c"],
      platform: ["pc"],
      price: "free",
    });
    expect(activeFilterCount(full)).toBe(6);
    expect(activeFilterCount(state({ sort: "price-asc" }))).toBe(0);
  });
});

describe("orderTagTerms", () => {
  it("puts the selected first, then the 40 unselected with the most products", () => {
    const tags = Array.from({ length: 47 }, (_, i) => facet(`t${i}`, `t${i}`, i % 10));
    const ordered = orderTagTerms(tags, ["t3", "t1"]);
    expect(ordered.slice(0, 2).map((t) => t.slug)).toEqual(["t1", "t3"]);
    const rest = ordered.slice(2);
    expect(rest).toHaveLength(40);
    expect(rest.map((t) => t.productCount)).toEqual(
      [...rest.map((t) => t.productCount)].sort((a, b) => b - a),
    );
    // Equal counts keep the service's order.
    expect(rest.slice(0, 4).map((t) => t.slug)).toEqual(["t9", "t19", "t29", "t39"]);
    expect(rest.every((t) => t.productCount >= 1)).toBe(true);
  });

  it("keys a term without a slug by its value", () => {
    const ordered = orderTagTerms([facet("", "x", 1, "v1"), facet("", "y", 5, "v2")], ["v1"]);
    expect(ordered.map((t) => t.value)).toEqual(["v1", "v2"]);
  });
});

describe("storeHeading", () => {
  const facets: CatalogFacets = {
    genres: [
      facet("rpg", "نقش‌آفرینی"),
      facet("action", "اکشن"),
      facet("puzzle", "پازل"),
      facet("x", "ایکس"),
    ],
    tags: [facet("dub", "دوبله")],
    platforms: [facet("pc", "پی‌سی")],
  };
  it.each<[Partial<StoreQuery>, string]>([
    [{}, "تمامی محصولات"],
    [{ sort: "bestselling" }, "همه‌ی فارسی‌سازها"],
    [{ genres: ["rpg"] }, "فارسی‌سازهای نقش‌آفرینی"],
    [{ genres: ["rpg", "action"] }, "فارسی‌سازهای نقش‌آفرینی، اکشن"],
    [{ genres: ["rpg", "action", "puzzle", "x"] }, "فارسی‌سازهای نقش‌آفرینی، اکشن و 2 مورد دیگر"],
    [
      { genres: ["rpg"], tags: ["dub"], platforms: ["pc"], price: "paid", q: "ویچر" },
      "فارسی‌سازهای نقش‌آفرینی · دوبله · پی‌سی · غیررایگان · «ویچر»",
    ],
    [{ tags: ["unknown-key"], price: "free" }, "فارسی‌سازهای unknown-key · رایگان"],
  ])("%j", (over, heading) => {
    expect(storeHeading(state(over), facets)).toBe(heading);
  });
});
