import { describe, expect, it } from "vitest";
import { snapTarget } from "./snapScroll";

// A container 800 px high: the capture distance is min(160, 180) = 160 px, 88 px against the way.
const view = (top: number, direction: 1 | -1 = 1) => ({ top, height: 800, range: 3000, direction });

describe("snapTarget", () => {
  it.each<[string, number, 1 | -1, number[], number | null]>([
    ["the nearest section ahead", 1000, 1, [1100, 1150, 2000], 1100],
    ["a section just out of reach", 1000, 1, [1161], null],
    ["a section behind, within the shorter reach", 1000, 1, [920], 920],
    ["a section behind, past the shorter reach", 1000, 1, [900], null],
    ["going up, the one above is ahead", 1000, -1, [900], 900],
    ["going up, the one below is behind", 1000, -1, [1100], null],
    ["the nearer of two, ahead or behind", 1000, 1, [1120, 950], 950],
    ["a hop of a few pixels is no snap", 1000, 1, [1005], null],
    ["nothing in reach", 1000, 1, [], null],
    ["a target past the end is the end", 2950, 1, [3100], 3000],
  ])("%s", (_, top, direction, targets, expected) => {
    expect(snapTarget(view(top, direction), targets)).toBe(expected);
  });
});
