import { describe, expect, it } from "vitest";
import { Product } from "@mavlet/ui/contract";
import { sampleProduct } from "@mavlet/ui/contract/fixtures";
import {
  NONE,
  budgetBucket,
  buildIndex,
  isCandidate,
  landedValues,
  nextPick,
  reelPool,
  reelValues,
  similarity,
  titleWords,
} from "./picker";

const product = (id: string, over: Record<string, unknown> = {}) =>
  Product.parse(sampleProduct({ id, gameId: `g-${id}`, titleEn: id, genres: [], tags: [], ...over }));

describe("similarity", () => {
  it.each([
    [{ genres: ["rpg", "action"] }, { genres: ["action", "rpg", "x"] }, 8],
    [{ tags: ["dub"] }, { tags: ["dub"] }, 2],
    [{ titleEn: "Star Fleet Tactics" }, { titleEn: "Star Fleet — Mobile" }, 10],
    // Words of fewer than three letters and non-Latin text do not count.
    [{ titleEn: "Go Up 2" }, { titleEn: "Go Up 2" }, 0],
    [{ titleEn: "", title: "ناوگان" }, { titleEn: "", title: "ناوگان" }, 0],
    [
      { genres: ["rpg"], tags: ["a", "b"], titleEn: "Witcher III" },
      { genres: ["rpg"], tags: ["b"], titleEn: "witcher" },
      11,
    ],
  ])("%j and %j score %i", (a, b, score) => {
    expect(similarity(product("a", a), product("b", b))).toBe(score);
  });

  it("splits titles at everything but Latin letters and digits", () => {
    expect(titleWords(product("x", { titleEn: "  Half-Life: ALYX 2077 " }))).toEqual([
      "half",
      "life",
      "alyx",
      "2077",
    ]);
  });
});

describe("buildIndex", () => {
  const alborz = product("alborz", {
    titleEn: "Legend of Alborz",
    genres: ["rpg", "fantasy"],
    tags: ["steam"],
  });
  const dunes = product("dunes", { titleEn: "Shadows", genres: ["rpg"] });
  const keep = product("keep", { titleEn: "Keep", genres: ["rpg", "fantasy"], tags: ["steam"] });
  const sameGame = product("alborz-mobile", {
    gameId: "g-alborz",
    titleEn: "Legend of Alborz Mobile",
    genres: ["rpg"],
  });
  const loner = product("loner", { titleEn: "Loner" });

  it("lists the products of other games by descending score, never the same game", () => {
    const index = buildIndex([alborz, dunes, keep, sameGame, loner]);
    expect(index.similar.get("alborz")).toEqual(["Keep", "Shadows"]);
    // Equal scores keep the catalogue's order.
    expect(index.similar.get("alborz-mobile")).toEqual(["Shadows", "Keep"]);
    expect(index.similar.get("loner")).toEqual([]);
    expect(index.genresOf.get("Loner")).toEqual(["متفرقه"]);
  });

  it("finds nothing similar when every product is of one game: the like reel lands on the dash", () => {
    const one = [alborz, { ...sameGame }, { ...dunes, gameId: "g-alborz" }];
    const index = buildIndex(one);
    for (const p of one) {
      expect(index.similar.get(p.id)).toEqual([]);
      expect(landedValues(p, {}, index).like).toBe(NONE);
    }
  });
});

describe("budgetBucket", () => {
  it.each([
    [0, "رایگان"],
    [1, "زیر ۵۰ هزار"],
    [49_999, "زیر ۵۰ هزار"],
    [50_000, "زیر ۱۰۰ هزار"],
    [99_999, "زیر ۱۰۰ هزار"],
    [100_000, "زیر ۲۰۰ هزار"],
    [199_999, "زیر ۲۰۰ هزار"],
    [200_000, "بالای ۲۰۰ هزار"],
  ])("%i toman", (amount, bucket) => {
    expect(budgetBucket(amount)).toBe(bucket);
  });
});

describe("reels and locks", () => {
  const a = product("a", {
    titleEn: "Alpha",
    genres: ["rpg", "horror"],
    price: { amount: 0, currency: "IRT" },
  });
  const b = product("b", { titleEn: "Beta", genres: ["rpg"], price: { amount: 60_000, currency: "IRT" } });
  const c = product("c", {
    titleEn: "Gamma",
    genres: ["horror"],
    price: { amount: 250_000, currency: "IRT" },
  });
  const products = [a, b, c];
  const index = buildIndex(products);

  it("moves the similar names of the locked genre to the front", () => {
    expect(reelValues("like", a, index, {})).toEqual(["Beta", "Gamma"]);
    expect(reelValues("like", a, index, { genre: "horror" })).toEqual(["Gamma", "Beta"]);
  });

  it("narrows the genres to the liked game's when some match", () => {
    expect(reelValues("genre", a, index, { liked: ["horror"] })).toEqual(["horror"]);
    expect(reelValues("genre", a, index, { liked: ["sports"] })).toEqual(["rpg", "horror"]);
  });

  it("lands the locks, else the first offer, with the like reel's game guiding the genre", () => {
    expect(landedValues(a, {}, index)).toEqual({ like: "Beta", genre: "rpg", budget: "رایگان" });
    expect(landedValues(a, { like: "Gamma" }, index)).toEqual({
      like: "Gamma",
      genre: "horror",
      budget: "رایگان",
    });
    expect(landedValues(a, { genre: "horror" }, index)).toEqual({
      like: "Gamma",
      genre: "horror",
      budget: "رایگان",
    });
  });

  it("keeps as candidates only the products every lock fits", () => {
    const fits = (locks: Record<string, string>) =>
      products.filter((p) => isCandidate(p, locks, index)).map((p) => p.id);
    expect(fits({})).toEqual(["a", "b", "c"]);
    expect(fits({ genre: "horror" })).toEqual(["a", "c"]);
    expect(fits({ like: "Alpha" })).toEqual(["b", "c"]);
    expect(fits({ budget: "زیر ۱۰۰ هزار" })).toEqual(["b"]);
    expect(fits({ genre: "horror", budget: "زیر ۱۰۰ هزار" })).toEqual([]);
    expect(reelPool("genre", [a, c], {}, index)).toEqual(["rpg", "horror"]);
  });

  it("avoids the recently shown unless nothing else is left", () => {
    const rolls = [0, 0.5, 0.99];
    for (const r of rolls) expect(nextPick(products, ["a", "b"], () => r).id).toBe("c");
    expect(nextPick([a], ["a"], () => 0.7).id).toBe("a");
  });
});
