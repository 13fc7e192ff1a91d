import { describe, expect, it } from "vitest";
import { trendGeometry } from "./trend";

describe("trendGeometry", () => {
  it("needs two balances", () => {
    expect(trendGeometry([])).toBeNull();
    expect(trendGeometry([5000])).toBeNull();
  });

  it("spans the box inside its padding, the lowest balance at the bottom and the highest at the top", () => {
    expect(trendGeometry([100, 300, 200])).toEqual({
      line: "M6.0,104.0 L300.0,6.0 L594.0,55.0",
      area: "M6.0,104.0 L300.0,6.0 L594.0,55.0 L594.0,110.0 L6.0,110.0 Z",
      end: { x: 594, y: 55 },
    });
  });

  it("draws equal balances as a flat line along the bottom of the drawing area", () => {
    expect(trendGeometry([7000, 7000, 7000])?.line).toBe("M6.0,104.0 L300.0,104.0 L594.0,104.0");
  });

  it("writes coordinates with one decimal", () => {
    expect(trendGeometry([0, 1, 3, 2])?.line).toBe("M6.0,104.0 L202.0,71.3 L398.0,6.0 L594.0,38.7");
  });
});
