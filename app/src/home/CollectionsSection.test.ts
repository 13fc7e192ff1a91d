import { describe, expect, it } from "vitest";
import type { Collection } from "@mavlet/ui/contract";
import { keptPicks } from "./CollectionsSection";

const bundles = (...ids: string[]) => ids.map((id) => ({ id }) as Collection);

describe("keptPicks", () => {
  it("draws four at first", () => {
    expect(keptPicks(null, bundles("a", "b", "c", "d", "e"), () => 0)).toEqual(["a", "b", "c", "d"]);
  });

  it("keeps its picks through a refetch and drops one that is gone for good", () => {
    const first = keptPicks(null, bundles("a", "b", "c", "d", "e"), () => 0.99);
    expect(first).toEqual(["e", "d", "c", "b"]);
    const second = keptPicks(first, bundles("a", "b", "d", "e", "f"));
    expect(second).toEqual(["e", "d", "b"]);
    expect(keptPicks(second, bundles("a", "b", "c", "d", "e"))).toEqual(["e", "d", "b"]);
  });
});
