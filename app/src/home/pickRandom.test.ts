import { describe, expect, it } from "vitest";
import type { Collection } from "@mavlet/ui/contract";
import { keptPicks, pickRandom } from "./pickRandom";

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

const bundles = (...ids: string[]) => ids.map((id) => ({ id }) as Collection);

describe("keptPicks", () => {
  it("draws four at first", () => {
    expect(keptPicks(null, bundles("a", "b", "c", "d", "e"), 4, () => 0)).toEqual(["a", "b", "c", "d"]);
  });

  it("keeps its picks through a refetch and drops one that is gone for good", () => {
    const first = keptPicks(null, bundles("a", "b", "c", "d", "e"), 4, () => 0.99);
    expect(first).toEqual(["e", "d", "c", "b"]);
    const second = keptPicks(first, bundles("a", "b", "d", "e", "f"), 4);
    expect(second).toEqual(["e", "d", "b"]);
    expect(keptPicks(second, bundles("a", "b", "c", "d", "e"), 4)).toEqual(["e", "d", "b"]);
  });
});
