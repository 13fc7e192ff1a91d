import { describe, expect, it } from "vitest";
import { pickRandom } from "./pickRandom";

/** Draws from a fixed list of numbers in [0, 1). */
const draws =
  (...values: number[]) =>
  () =>
    values.shift() ?? 0;

describe("pickRandom", () => {
  it.each([
    ["takes each draw from what is left", ["a", "b", "c", "d"], 2, draws(0.99, 0), ["d", "a"]],
    ["stops when the list runs out", ["a", "b"], 4, draws(0.5, 0.5), ["b", "a"]],
    ["takes nothing from nothing", [], 3, draws(0.3), []],
  ])("%s", (_name, list, k, random, picked) => {
    expect(pickRandom(list, k, random)).toEqual(picked);
  });
});
