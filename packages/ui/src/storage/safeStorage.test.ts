import { describe, expect, it } from "vitest";
import { readStoredText, safeJSONStorage, writeStoredText, type KeyValueStorage } from "./safeStorage";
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

describe("stored texts", () => {
  const broken: KeyValueStorage = {
    getItem: () => {
      throw new Error("SecurityError");
    },
    setItem: () => {
      throw new Error("QuotaExceededError");
    },
    removeItem: () => {},
  };

  it("reads and writes a text, and treats a storage that throws as empty and unwritable", () => {
    const store = memory();
    expect(writeStoredText("k", "1.3.0", () => store)).toBe(true);
    expect(readStoredText("k", () => store)).toBe("1.3.0");
    expect(readStoredText("other", () => store)).toBeNull();
    expect(readStoredText("k", () => broken)).toBeNull();
    expect(writeStoredText("k", "x", () => broken)).toBe(false);
    expect(writeStoredText("k", "x", () => null)).toBe(false);
  });
});
