import { describe, expect, it } from "vitest";
import { relatedProducts, relatedScore, titleWords } from "./related";

describe("related products", () => {
  it("splits titles on blanks, dashes, colons, commas, bars and slashes, without stop words", () => {
    expect(titleWords("فارسی\u200cساز ویچر ۳ — شکار وحشی: نسخه کامل، ب|ج/دد-هه  و")).toEqual([
      "ویچر",
      "شکار",
      "وحشی",
      "دد",
      "هه",
    ]);
  });

  const p = { id: "p", title: "افسانه البرز", tags: ["a", "b"], category: "pc" };
  it.each([
    ["one word and one tag", { id: "c", title: "البرز دیگر", tags: ["b"], category: "android" }, 9],
    ["the category only", { id: "c", title: "چیز دیگر", tags: [], category: "pc" }, 2],
    ["a word found once", { id: "c", title: "البرز", tags: [], category: "x" }, 6],
    ["stop words and one letter never count", { id: "c", title: "فارسی نسخه ب", tags: [], category: "x" }, 0],
    [
      "English titles are not compared",
      { id: "c", title: "x", titleEn: "Alborz", tags: [], category: "x" },
      0,
    ],
  ])("%s", (_name, c, score) => {
    expect(relatedScore(p, c)).toBe(score);
  });

  it("counts a word as often as this product's title repeats it", () => {
    const twice = { ...p, title: "البرز البرز" };
    expect(relatedScore(twice, { id: "c", title: "البرز", tags: [], category: "x" })).toBe(12);
  });

  it("ranks by score, keeps the catalogue order in ties, drops zero and the product itself, shows four", () => {
    const c = (id: string, title: string, category = "x") => ({ id, title, tags: [], category });
    const candidates = [
      c("p", "افسانه البرز", "pc"),
      c("same1", "چیز", "pc"),
      c("none", "هیچ"),
      c("word", "البرز"),
      c("same2", "دیگر", "pc"),
      c("both", "افسانه البرز"),
      c("same3", "سه", "pc"),
      c("same4", "چهار", "pc"),
    ];
    expect(relatedProducts(p, candidates).map((x) => x.id)).toEqual(["both", "word", "same1", "same2"]);
  });
});
