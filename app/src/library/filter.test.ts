import { describe, expect, it } from "vitest";
import { genreOptions, isFilterActive, normalizeLibraryText, passesFilter, platformOptions } from "./filter";

const entry = (title: string, titleEn = "", category = "pc", genres: string[] = []) => ({
  title,
  titleEn,
  category,
  genres,
});

describe("the library filter", () => {
  const noFilter = { q: "", platform: "", genre: "" };
  it.each([
    // query, title, passes
    ["", "هر چیزی", true],
    ["   ", "هر چیزی", true],
    ["كتاب", "کتاب سرنوشت", true], // Arabic kaf typed
    ["ماجراي", "ماجرای بزرگ", true], // Arabic yeh typed
    ["فارسی ساز", "فارسی\u200cساز البرز", true], // a blank where the title has a joiner
    ["فارسی\u200cساز", "فارسی ساز البرز", true],
    ["legend  OF", "افسانه", true], // the English title, any case, runs of blanks
    ["alborz", "افسانه", true],
    ["قلعه", "افسانه", false],
  ])("query %j against %j: %s", (q, title, passes) => {
    expect(passesFilter(entry(title, "Legend of Alborz"), { ...noFilter, q })).toBe(passes);
  });

  it("matches platform and genre exactly", () => {
    const e = entry("x", "", "pc", ["rpg", "نقش\u200cآفرینی"]);
    expect(passesFilter(e, { ...noFilter, platform: "pc" })).toBe(true);
    expect(passesFilter(e, { ...noFilter, platform: "PC" })).toBe(false);
    expect(passesFilter(e, { ...noFilter, genre: "rpg" })).toBe(true);
    expect(passesFilter(e, { ...noFilter, genre: "rp" })).toBe(false);
    expect(passesFilter(e, { q: "x", platform: "pc", genre: "android" })).toBe(false);
  });

  it("is active for a query of more than blanks, or a platform, or a genre", () => {
    expect(isFilterActive(noFilter)).toBe(false);
    expect(isFilterActive({ ...noFilter, q: "  " })).toBe(false);
    expect(isFilterActive({ ...noFilter, q: "a" })).toBe(true);
    expect(isFilterActive({ ...noFilter, genre: "rpg" })).toBe(true);
  });

  it("normalizes letters, joiners and blanks", () => {
    expect(normalizeLibraryText("  يك\u200cكتاب   ABC ")).toBe("یک کتاب abc");
  });
});

describe("the select options", () => {
  it("rank platforms by count, then in Persian order, named by the last label given", () => {
    const options = platformOptions([
      { category: "console", categoryLabel: "" },
      { category: "pc", categoryLabel: "کامپیوتر" },
      { category: "android", categoryLabel: "" },
      { category: "pc", categoryLabel: "پی\u200cسی" },
      { category: "", categoryLabel: "هیچ" },
      { category: "switch", categoryLabel: "" },
    ]);
    expect(options).toEqual([
      { value: "pc", label: "پی\u200cسی", count: 2 },
      { value: "android", label: "اندروید", count: 1 },
      { value: "console", label: "کنسول", count: 1 },
      { value: "switch", label: "کنسول", count: 1 },
    ]);
  });

  it("count every genre of every entry; ties go by Persian collation, not code points", () => {
    // "پ" (U+067E) comes after "ت" (U+062A) in code points but before it in the Persian alphabet.
    const options = genreOptions([
      { genres: ["تاریخی", "لذت"] },
      { genres: ["پازل", "لذت", "گروهی"] },
      { genres: [] },
    ]);
    expect(options.map((o) => [o.value, o.count])).toEqual([
      ["لذت", 2],
      ["پازل", 1],
      ["تاریخی", 1],
      ["گروهی", 1],
    ]);
  });
});
