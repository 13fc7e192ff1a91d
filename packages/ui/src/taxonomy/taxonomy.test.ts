import { describe, expect, it } from "vitest";
import { FALLBACK_GLYPHS, GENRE_ICONS } from "./genreIcons";
import {
  fnv1a,
  GENRES,
  genreKeyOf,
  isPcPlatform,
  normalizeTermText,
  platformKey,
  platformLabel,
  termKey,
  termLabel,
  termStyle,
} from "./taxonomy";

const facet = (over: Partial<{ value: string; label: string; slug: string; color: string }>) => ({
  value: "",
  label: "",
  slug: "",
  color: "",
  productCount: 1,
  ...over,
});

describe("platform keys", () => {
  it.each([
    ["pc", "pc", "پی‌سی", true],
    ["  PC ", "pc", "پی‌سی", true],
    ["ps5", "console", "کنسول", false],
    ["windows", "pc", "پی‌سی", false],
    ["Nintendo-Switch", "console", "کنسول", false],
    ["پلی استیشن", "console", "کنسول", false],
    ["پلی‌استیشن", "console", "کنسول", false],
    ["پلیاستیشن", "console", "کنسول", false],
    ["پی سی", "pc", "پی‌سی", false],
    ["apk", "android", "اندروید", false],
    ["free", "free", "رایگان", false],
    ["Amiga", "amiga", "Amiga", false],
  ])("%j is %s, labelled %s (pc exactly: %s)", (category, key, label, pc) => {
    expect(platformKey(category)).toBe(key);
    expect(platformLabel(category)).toBe(label);
    expect(isPcPlatform(category)).toBe(pc);
  });

  it("prefers the service's own label", () => {
    expect(platformLabel("ps5", "پلی‌استیشن ۵")).toBe("پلی‌استیشن ۵");
    expect(platformLabel("ps5", "")).toBe("کنسول");
  });
});

describe("genre lookup", () => {
  it.each([
    ["جهان‌باز", "open-world"],
    ["جهان باز", "open-world"],
    ["جهانباز", "open-world"],
    ["نقش\u200cآفرینی", "rpg"],
    ["نقش آفرینی", "rpg"],
    ["  RPG ", "rpg"],
    ["كمدي", "comedy"],
    ["\u200fعلمی‌تخیلی\u200e", "science-fiction"],
    ["اول  شخص", "first-person"],
    ["تک‌نفره", "single-player"],
    ["open-world", "open-world"],
    ["platform", "platform"],
    ["بی‌نام", undefined],
  ])("%j names %s", (text, key) => {
    expect(genreKeyOf(text)).toBe(key);
  });

  it("normalises as the catalogue compares texts", () => {
    expect(normalizeTermText("  كتاب\u200cهاي   ماجرا\u200f ")).toBe("کتاب های ماجرا");
  });

  it("has a drawing for every genre and eight generic glyphs", () => {
    expect(GENRES).toHaveLength(41);
    expect(GENRES.filter(([key]) => !GENRE_ICONS[key])).toEqual([]);
    expect(FALLBACK_GLYPHS).toHaveLength(8);
  });
});

describe("facet terms", () => {
  it("keys a term by its slug, else by its value, and labels a key no term knows by itself", () => {
    const terms = [
      facet({ value: "v1", slug: "", label: "یک" }),
      facet({ value: "v2", slug: "s2", label: "دو" }),
    ];
    expect(terms.map(termKey)).toEqual(["v1", "s2"]);
    expect(termLabel(terms, "v1")).toBe("یک");
    expect(termLabel(terms, "s2")).toBe("دو");
    expect(termLabel(terms, "v2")).toBe("v2");
  });

  it.each([
    ["the slug's genre", facet({ slug: "horror", label: "x" }), "horror", "#c084fc"],
    [
      "the label's genre when the slug names none",
      facet({ slug: "zzz", label: "جهان باز" }),
      "open-world",
      "#84cc16",
    ],
    ["the term's own colour first", facet({ slug: "horror", color: "#123456" }), "horror", "#123456"],
    ["the fallback for an unknown term", facet({ slug: "zzz", label: "ناشناخته" }), undefined, "#f97316"],
  ])("styles with %s", (_name, term, iconKey, color) => {
    expect(termStyle(term, "#f97316")).toEqual({ iconKey, color });
  });
});

describe("fnv1a", () => {
  it.each([
    ["", 2166136261],
    ["a", 0xe40c292c],
    ["foobar", 0xbf9cf968],
  ])("%j hashes to %i", (text, hash) => {
    expect(fnv1a(text)).toBe(hash);
  });
});
