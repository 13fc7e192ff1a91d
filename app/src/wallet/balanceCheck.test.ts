import { describe, expect, it } from "vitest";
import { toPersianDigits } from "@mavlet/ui";
import { coolDown } from "./balanceCheck";
import { walletTexts } from "./texts";

describe("the re-check's cool-down", () => {
  const at = 1_000_000;
  it.each([
    [0, true, 15, "بررسی موجودی (۱۵)"],
    [1, true, 15, "بررسی موجودی (۱۵)"],
    [800, true, 15, "بررسی موجودی (۱۵)"],
    [1000, true, 14, "بررسی موجودی (۱۴)"],
    [14_001, true, 1, "بررسی موجودی (۱)"],
    [14_999, true, 1, "بررسی موجودی (۱)"],
    [15_000, false, 0, "بررسی موجودی"],
    [60_000, false, 0, "بررسی موجودی"],
  ])("%d ms after the check: cooling %s, %d s left, %s", (elapsed, cooling, seconds, label) => {
    const state = coolDown(at, at + elapsed);
    expect(state).toEqual({ cooling, secondsLeft: seconds });
    const shown = state.cooling
      ? walletTexts.checkCooling(toPersianDigits(state.secondsLeft))
      : walletTexts.check;
    expect(shown).toBe(label);
  });

  it("has nothing to wait for before the first check", () => {
    expect(coolDown(0, Date.now()).cooling).toBe(false);
  });
});
