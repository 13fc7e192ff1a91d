import { describe, expect, it } from "vitest";
import {
  closesInText,
  dateParts,
  displayTitle,
  foldPersian,
  formatDate,
  formatDeduction,
  formatMoney,
  formatNumber,
  formatSize,
  isAvailable,
  packTitle,
  toAsciiDigits,
  toPersianDigits,
} from "./format";

describe("numbers and money", () => {
  it.each([
    [0, "رایگان"],
    [1500, "۱٬۵۰۰ تومان"],
    [1234567, "۱٬۲۳۴٬۵۶۷ تومان"],
  ])("formatMoney(%d) = %s", (amount, text) => {
    expect(formatMoney({ amount })).toBe(text);
  });

  it("keeps the minus sign of a deduction on the left inside right-to-left text", () => {
    expect(formatDeduction({ amount: 1500 })).toBe("\u2066\u2212۱٬۵۰۰\u2069 تومان");
  });

  it("writes at most three fraction digits", () => {
    expect(formatNumber(1.23456)).toBe("۱٫۲۳۵");
  });

  it("changes only the digits of a version text", () => {
    expect(toPersianDigits("v1.2.0-b3")).toBe("v۱.۲.۰-b۳");
  });
});

describe("toAsciiDigits", () => {
  it.each([
    ["Persian digits", "۰۱۲۳۴۵۶۷۸۹", "0123456789"],
    ["Arabic-Indic digits", "٠١٢٣٤٥٦٧٨٩", "0123456789"],
    ["ASCII digits", "0123456789", "0123456789"],
    ["the three mixed", "۱2٣۴5٦", "123456"],
    ["a second-factor code typed on a Persian keyboard", "۱۲۳۴۵۶", "123456"],
    ["a discount code with Persian digits", "MAVLET۲۰", "MAVLET20"],
    ["a recovery code's letters and dash stay", "abcd-۱۲۳۴", "abcd-1234"],
    ["separators and blanks stay", " ۱۲۰٬۰۰۰ ", " 120٬000 "],
    ["Persian letters stay", "کد ۵", "کد 5"],
    ["the characters just outside both ranges stay", "\u065f\u066a\u06ef\u06fa", "\u065f\u066a\u06ef\u06fa"],
    ["nothing", "", ""],
  ])("%s: %j reads %j", (_case, typed, read) => {
    expect(toAsciiDigits(typed)).toBe(read);
  });

  it("undoes toPersianDigits", () => {
    expect(toAsciiDigits(toPersianDigits("v1.2.0-b3 9876543210"))).toBe("v1.2.0-b3 9876543210");
  });
});

describe("formatSize", () => {
  it.each([
    [999_999_999, "۱٬۰۰۰ مگابایت"],
    [1_000_000_000, "۱ گیگابایت"],
    [1_500_000, "۲ مگابایت"],
    [2_540_000_000, "۲٫۵ گیگابایت"],
  ])("%d bytes = %s", (bytes, text) => {
    expect(formatSize(bytes)).toBe(text);
  });
});

describe("dates in Tehran time", () => {
  it("formats a moment by the Persian calendar in Tehran, where it is already the next day", () => {
    // 22:00 UTC on 20 March 2024 is 01:30 on 21 March in Tehran: 2 Farvardin 1403.
    expect(formatDate("2024-03-20T22:00:00Z")).toBe("۲ فروردین ۱۴۰۳");
    expect(dateParts("2024-03-20T22:00:00Z")).toEqual({ day: "۲", month: "فروردین", year: "۱۴۰۳" });
  });

  it("returns a text that is not a date unchanged, and no parts for it", () => {
    expect(formatDate("soon")).toBe("soon");
    expect(dateParts("soon")).toBeNull();
  });
});

describe("closesInText", () => {
  const now = Date.parse("2024-03-01T00:00:00Z");
  const ahead = (ms: number) => new Date(now + ms).toISOString();

  it.each([
    [59_000, "کمتر از یک دقیقه تا بسته شدن"],
    [5 * 60_000, "۵ دقیقه تا بسته شدن"],
    [90 * 60_000, "۱ ساعت تا بسته شدن"],
    [49 * 3_600_000, "۲ روز تا بسته شدن"],
  ])("%d ms ahead: %s", (ms, text) => {
    expect(closesInText(ahead(ms), now)).toBe(text);
  });

  it.each([
    ["past", ahead(-1000)],
    ["empty", ""],
    ["invalid", "later"],
  ])("%s gives null", (_n, value) => {
    expect(closesInText(value, now)).toBeNull();
  });
});

describe("product titles", () => {
  it("prefers the trimmed English title", () => {
    expect(displayTitle({ title: "ویچر", titleEn: "  The Witcher  " })).toBe("The Witcher");
    expect(displayTitle({ title: "ویچر", titleEn: "   " })).toBe("ویچر");
    expect(packTitle({ title: "ویچر", titleEn: "" }).replace(/\u200c/g, "")).toBe("فارسیساز ویچر");
  });

  it("treats only an exact true as coming soon", () => {
    expect(isAvailable({ comingSoon: true })).toBe(false);
    expect(isAvailable({ comingSoon: "yes" })).toBe(true);
    expect(isAvailable({})).toBe(true);
  });
});

describe("foldPersian", () => {
  it("folds Arabic yeh and kaf and the zero-width non-joiner", () => {
    expect(foldPersian("\u0643\u062A\u0627\u0628\u200C\u0647\u0627\u064A")).toBe(
      "\u06A9\u062A\u0627\u0628 \u0647\u0627\u06CC",
    );
  });
});
