import { describe, expect, it } from "vitest";
import { bundleLine, seatTransform } from "./CollectionDeck";

describe("seatTransform", () => {
  it.each([
    [0, false, "translate(0px, 0px) rotate(0deg) scale(1)"],
    [1, false, "translate(-16px, -10px) rotate(3.5deg) scale(0.965)"],
    [2, false, "translate(16px, -10px) rotate(-3.5deg) scale(0.965)"],
    [3, false, "translate(-28px, -17px) rotate(6.5deg) scale(0.935)"],
    [1, true, "translate(-30px, -22px) rotate(8deg) scale(0.99)"],
    [4, true, "translate(46px, -31px) rotate(-12deg) scale(0.955)"],
  ])("seat %i (hovered %s)", (seat, hovered, transform) => {
    expect(seatTransform(seat, hovered)).toBe(transform);
  });
});

describe("bundleLine", () => {
  it.each([
    [2, 100_000, 83_000, "۲ فارسی‌ساز رو با بیش از ۱۵ درصد تخفیف با هم بخر"],
    [3, 100_000, 80_000, "۳ فارسی‌ساز رو با ۲۰ درصد تخفیف با هم بخر"],
    [12, 100_000, 97_000, "۱۲ فارسی‌ساز رو با ۳ درصد تخفیف با هم بخر"],
    [2, 100_000, 100_000, "۲ فارسی‌ساز"],
    [2, 100_000, 99_500, "۲ فارسی‌ساز"],
  ])("%i products from %i down to %i", (n, full, discounted, line) => {
    expect(bundleLine(n, full, discounted)).toBe(line);
  });
});
