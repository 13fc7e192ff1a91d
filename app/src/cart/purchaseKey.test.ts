import { describe, expect, it } from "vitest";
import { createPurchaseKeys, type PurchaseOutcome } from "./purchaseKey";

function keys() {
  let n = 0;
  return createPurchaseKeys(() => `k${++n}`);
}

describe("purchase keys", () => {
  it.each<[PurchaseOutcome, boolean]>([
    ["unknown", true],
    ["refused", false],
    ["paid", false],
  ])("after a %s outcome the same order keeps its key: %s", (outcome, kept) => {
    const k = keys();
    const first = k.keyFor(["a", "a", "b"], "BAHAR");
    k.settle(outcome);
    expect(k.keyFor(["a", "a", "b"], "BAHAR") === first).toBe(kept);
  });

  it.each([
    ["another unit", ["a", "a", "b", "b"], "BAHAR"],
    ["the same units in another order", ["a", "b", "a"], "BAHAR"],
    ["another code", ["a", "a", "b"], "TABESTAN"],
    ["no code", ["a", "a", "b"], null],
  ])("gives %s a new key even after an unknown outcome", (_name, ids, code) => {
    const k = keys();
    const first = k.keyFor(["a", "a", "b"], "BAHAR");
    k.settle("unknown");
    expect(k.keyFor(ids, code)).not.toBe(first);
  });

  it("does not bring back the key of an earlier order", () => {
    const k = keys();
    const first = k.keyFor(["a"], null);
    k.settle("unknown");
    k.keyFor(["b"], null);
    expect(k.keyFor(["a"], null)).not.toBe(first);
  });
});
