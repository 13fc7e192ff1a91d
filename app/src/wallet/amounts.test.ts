import { describe, expect, it } from "vitest";
import { creditedNote, donationAmount, donationPageUrl, donationValid, parseTopUpAmount } from "./amounts";

const plain = (s: string | undefined) => s?.replace(/\u200c/g, "");

describe("parseTopUpAmount", () => {
  it.each([
    ["ASCII digits", "120000", 120000],
    ["letters among them", "1a2b3", 123],
    ["Persian digits", "۱۲۰۰۰۰", 120000],
    ["Arabic-Indic digits", "١٢٠٠٠٠", 120000],
    ["Persian, Arabic-Indic and ASCII mixed", "۱2٣۴5", 12345],
    ["Persian thousands separators", "۱۲۰٬۰۰۰", 120000],
    ["nothing", "", 0],
    ["no digit at all", "تومان", 0],
    ["leading zeros", "۰۰۵۰۰۰۰", 50000],
    ["twelve digits", "999999999999", 999999999999],
    ["more than twelve digits", "12345678901234567890", 123456789012],
    ["more than twelve Persian digits", "۹".repeat(30), 999999999999],
  ])("%s: %j gives %d", (_case, text, amount) => {
    expect(parseTopUpAmount(text)).toBe(amount);
  });
});

describe("donationPageUrl", () => {
  it("puts the amount as plain digits and the message percent-encoded behind the fixed path", () => {
    expect(donationPageUrl(120000, "MVL-123456")).toBe(
      "https://daramet.com/mavlet?webintent&donate=120000&message=" +
        encodeURIComponent("شارژ کیف پول ماولت — کد شما: MVL-123456 (لطفاً این پیام را تغییر ندهید)"),
    );
  });

  it("never writes the largest amount the field takes as an exponent", () => {
    expect(donationPageUrl(parseTopUpAmount("9".repeat(40)), "C")).toContain("donate=999999999999&");
  });
});

describe("donation amount", () => {
  it.each([
    ["1000", 1000, true],
    ["1500", 5000, false],
    ["999", 5000, false],
    ["2000", 1999, false],
    ["", 5000, false],
    ["abc", 5000, false],
    ["20000.7", 50000, true],
    ["-1000", 5000, false],
    ["۲۰۰۰۰", 50000, true],
    ["٣٠٠٠", 5000, true],
    ["۱۵۰۰", 5000, false],
  ])("%j with a balance of %d: valid %s", (field, balance, valid) => {
    expect(donationValid(donationAmount(field), balance)).toBe(valid);
  });
});

describe("creditedNote", () => {
  it.each([
    [
      150000,
      100000,
      "موجودی شما شارژ شد",
      "۵۰٬۰۰۰ تومان به کیف پول شما اضافه شد. موجودی فعلی ۱۵۰٬۰۰۰ تومان است.",
    ],
    [
      100000,
      100000,
      undefined,
      "هنوز موجودی تغییری نکرده است. اگر همین حالا پرداخت کردهاید، تا چند دقیقه دیگر اعمال میشود — کمی بعد دوباره بررسی کنید.",
    ],
    [
      40000,
      100000,
      undefined,
      "هنوز موجودی تغییری نکرده است. اگر همین حالا پرداخت کردهاید، تا چند دقیقه دیگر اعمال میشود — کمی بعد دوباره بررسی کنید.",
    ],
    [10000, 0, "موجودی شما شارژ شد", "۱۰٬۰۰۰ تومان به کیف پول شما اضافه شد. موجودی فعلی ۱۰٬۰۰۰ تومان است."],
  ])("balance %d after a baseline of %d", (balance, baseline, title, text) => {
    const note = creditedNote(balance, baseline);
    expect(plain(note.title)).toBe(title);
    expect(plain(note.text)).toBe(text);
  });
});
