import { describe, expect, it } from "vitest";
import { safeJSONStorage, type KeyValueStorage } from "./safeStorage";
import { memoryStorage as memory } from "./memoryStorage";

describe("safeJSONStorage", () => {
  it.each([
    ["not JSON", "{oops"],
    ["a number", "42"],
    ["null", "null"],
    ["no state", '{"version":1}'],
    ["a state that is a list", '{"state":[],"version":1}'],
    ["a version that is text", '{"state":{},"version":"2"}'],
  ])("reads %s as absent", (_name, raw) => {
    expect(safeJSONStorage(() => memory({ k: raw })).getItem("k")).toBeNull();
  });

  it("reads a well-formed entry", () => {
    const storage = safeJSONStorage(() => memory({ k: '{"state":{"a":1},"version":3}' }));
    expect(storage.getItem("k")).toEqual({ state: { a: 1 }, version: 3 });
  });

  it("survives storage that throws on every access", () => {
    const broken: KeyValueStorage = {
      getItem: () => {
        throw new Error("SecurityError");
      },
      setItem: () => {
        throw new Error("QuotaExceededError");
      },
      removeItem: () => {
        throw new Error("SecurityError");
      },
    };
    const storage = safeJSONStorage(() => broken);
    expect(storage.getItem("k")).toBeNull();
    expect(() => storage.setItem("k", { state: {}, version: 1 })).not.toThrow();
    expect(() => storage.removeItem("k")).not.toThrow();
  });
});
