import { describe, expect, it } from "vitest";
import { fitCount } from "./FitRow";

describe("fitCount", () => {
  it.each([
    [140, 1],
    [160, 2],
    [170, 3],
    [10, 1],
  ])("widths 50, 50, 50 in %d px show %d", (available, count) => {
    expect(fitCount({ widths: [50, 50, 50], gap: 10, available, counterWidth: 30 })).toBe(count);
  });

  it("shows nothing for no items", () => {
    expect(fitCount({ widths: [], gap: 10, available: 500, counterWidth: 30 })).toBe(0);
  });
});
