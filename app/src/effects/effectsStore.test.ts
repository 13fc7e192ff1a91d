import { describe, expect, it } from "vitest";
import { memoryStorage } from "@mavlet/ui/storage/memory";
import type { EffectsMode } from "./detectEffects";
import { EFFECTS_STORAGE_KEY, createEffectsStore } from "./effectsStore";

function setup(stored: string | null, probe: EffectsMode) {
  const storage = memoryStorage(stored === null ? {} : { [EFFECTS_STORAGE_KEY]: stored });
  const attrs = new Map<string, string>();
  const root = {
    setAttribute: (n: string, v: string) => void attrs.set(n, v),
    removeAttribute: (n: string) => void attrs.delete(n),
  };
  let probes = 0;
  const detect = () => {
    probes += 1;
    return probe;
  };
  const { useEffectsStore, effectiveMode } = createEffectsStore({
    storage: () => storage,
    detect,
    root: () => root,
  });
  return {
    store: useEffectsStore,
    effectiveMode,
    storage,
    attr: () => attrs.get("data-effects"),
    probes: () => probes,
  };
}

const entry = (choice: unknown) => JSON.stringify({ state: { choice }, version: 0 });

describe("the effects mode at start", () => {
  it.each([
    ["no entry on a weak machine", null, "lite", "lite"],
    ["no entry on a strong machine", null, "full", "full"],
    ["a stored full on a weak machine", entry("full"), "lite", "full"],
    ["a stored lite on a strong machine", entry("lite"), "full", "lite"],
    ["an entry that is not JSON", "{oops", "lite", "lite"],
    ["a choice that is neither mode", entry("ultra"), "full", "full"],
    ["a choice of the wrong type", entry(1), "lite", "lite"],
  ] as const)("%s gives %s", (_name, stored, probe, mode) => {
    const { store, effectiveMode, attr } = setup(stored, probe);
    expect(effectiveMode(store.getState())).toBe(mode);
    expect(attr()).toBe(mode === "lite" ? "lite" : undefined);
  });

  it("does not probe the machine when the user has chosen", () => {
    const { store, effectiveMode, probes } = setup(entry("full"), "lite");
    effectiveMode(store.getState());
    expect(probes()).toBe(0);
  });
});

describe("setChoice", () => {
  it("applies the mode at once and stores it", () => {
    const { store, attr, storage } = setup(null, "full");
    store.getState().setChoice("lite");
    expect(attr()).toBe("lite");
    expect(storage.data.get(EFFECTS_STORAGE_KEY)).toBe(entry("lite"));
    store.getState().setChoice("full");
    expect(attr()).toBeUndefined();
    expect(storage.data.get(EFFECTS_STORAGE_KEY)).toBe(entry("full"));
  });
});
