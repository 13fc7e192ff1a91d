import { describe, expect, it } from "vitest";
import { avatarHue, avatarInitial, canSend, ratingBars, starFill } from "./logic";

describe("comment helpers", () => {
  it.each([
    ["", 0],
    ["a", 97],
    ["ab", (97 * 31 + 98) % 360],
    ["رضا", (((0x631 * 31 + 0x636) % 360) * 31 + 0x627) % 360],
    // A letter outside the basic plane is one code point, not two units.
    ["😀", 0x1f600 % 360],
  ])("the badge hue of %j is %i", (name, hue) => {
    expect(avatarHue(name)).toBe(hue);
  });

  it("shows the first unit of the trimmed name, or a question mark", () => {
    expect(avatarInitial("  مریم ")).toBe("م");
    expect(avatarInitial("   ")).toBe("؟");
  });

  it.each([
    [" a ", false],
    ["ab", true],
    ["  \n ", false],
    [" خوب ", true],
  ])("a body %j can be sent: %s", (text, ok) => {
    expect(canSend(text)).toBe(ok);
  });

  it("fills three stars and half of the fourth for 3.5", () => {
    expect([1, 2, 3, 4, 5].map((n) => starFill(3.5, n))).toEqual([1, 1, 1, 0.5, 0]);
  });

  it("draws the bars against the most common star, five stars first", () => {
    expect(ratingBars([1, 0, 0, 2, 4]).map((b) => [b.stars, b.percent])).toEqual([
      [5, 100],
      [4, 50],
      [3, 0],
      [2, 0],
      [1, 25],
    ]);
    expect(ratingBars([0, 0, 0, 0, 0]).every((b) => b.percent === 0)).toBe(true);
  });
});
