import { describe, expect, it } from "vitest";
import { slideOffset, slidePose } from "./hero";

describe("slideOffset", () => {
  it.each([
    [0, 0, 5, 0],
    [1, 0, 5, 1],
    [4, 0, 5, -1],
    [3, 0, 5, -2],
    [2, 0, 5, 2],
    [0, 4, 5, 1],
    [2, 0, 4, 2],
    [3, 0, 4, -1],
    [0, 7, 8, 1],
  ])("slide %i with %i current of %i is %i away", (i, k, n, d) => {
    expect(slideOffset(i, k, n)).toBe(d);
  });
});

describe("slidePose", () => {
  it("fans the next slides behind the current one and hides the far ones", () => {
    expect(slidePose(0, false)).toEqual({ x: 0, rotateY: -6, z: 0, scale: 1, opacity: 1, zIndex: 30 });
    expect(slidePose(2, false)).toEqual({
      x: 21,
      rotateY: -24,
      z: -380,
      scale: expect.closeTo(0.84),
      opacity: expect.closeTo(0.34),
      zIndex: 18,
    });
    expect(slidePose(3, false).opacity).toBeCloseTo(0.18);
    expect(slidePose(4, false).opacity).toBe(0);
    expect(slidePose(-1, false)).toEqual({
      x: -16,
      rotateY: 24,
      z: -190,
      scale: 0.92,
      opacity: 0.5,
      zIndex: 19,
    });
    expect(slidePose(-3, false)).toEqual({
      x: -58,
      rotateY: 30,
      z: -120,
      scale: 0.9,
      opacity: 0,
      zIndex: 10,
    });
  });

  it("centres every card without turning it under reduced motion, showing only the current one", () => {
    expect(slidePose(0, true)).toMatchObject({ x: 0, rotateY: 0, scale: 1, opacity: 1 });
    expect(slidePose(1, true)).toMatchObject({ x: 0, rotateY: 0, scale: 0.96, opacity: 0 });
    expect(slidePose(-2, true)).toMatchObject({ x: 0, rotateY: 0, scale: 0.96, opacity: 0 });
  });
});
