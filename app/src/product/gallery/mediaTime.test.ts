import { describe, expect, it } from "vitest";
import { mediaTime, seekTarget, speedText, wrapIndex } from "./mediaTime";

describe("mediaTime", () => {
  it.each([
    [3725, "۱:۰۲:۰۵"],
    [65, "۱:۰۵"],
    [59.9, "۰:۵۹"],
    [3600, "۱:۰۰:۰۰"],
    [0, "۰:۰۰"],
    [Number.NaN, "۰:۰۰"],
    [Number.POSITIVE_INFINITY, "۰:۰۰"],
    [-3, "۰:۰۰"],
  ])("%f seconds read %s", (seconds, text) => {
    expect(mediaTime(seconds)).toBe(text);
  });
});

describe("player steps", () => {
  it.each([
    [10, -5, 60, 5],
    [3, -5, 60, 0],
    [58, 5, 60, 60],
    [58, 5, Number.NaN, 63],
  ])("from %f by %f within %f goes to %f", (current, delta, duration, target) => {
    expect(seekTarget(current, delta, duration)).toBe(target);
  });

  it("wraps slides at both ends", () => {
    expect(wrapIndex(2, 1, 3)).toBe(0);
    expect(wrapIndex(0, -1, 3)).toBe(2);
    expect(wrapIndex(1, 1, 3)).toBe(2);
  });

  it("writes a speed with Persian digits and the times sign", () => {
    expect(speedText(1.25)).toBe("۱.۲۵×");
  });
});
