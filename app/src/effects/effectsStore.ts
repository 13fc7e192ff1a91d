import { create } from "zustand";
import { persist } from "zustand/middleware";
import { safeJSONStorage, type KeyValueStorage } from "@mavlet/ui";
import { detectEffects, type EffectsMode } from "./detectEffects";

export interface EffectsState {
  /** The user's own choice; null until they make one, and then the probe decides. */
  choice: EffectsMode | null;
  setChoice: (mode: EffectsMode) => void;
}

export const EFFECTS_STORAGE_KEY = "mavlet-effects";

export interface EffectsDeps {
  storage?: () => KeyValueStorage | null;
  detect?: () => EffectsMode;
  /** The element that carries `data-effects` (the page's root element). */
  root?: () => { setAttribute(n: string, v: string): void; removeAttribute(n: string): void } | null;
}

const readChoice = (stored: unknown): EffectsMode | null => {
  const choice = (stored as { choice?: unknown } | null | undefined)?.choice;
  return choice === "lite" || choice === "full" ? choice : null;
};

export function createEffectsStore({
  storage,
  detect = detectEffects,
  root = () => (typeof document === "undefined" ? null : document.documentElement),
}: EffectsDeps = {}) {
  const apply = (mode: EffectsMode) => {
    const el = root();
    if (mode === "lite") el?.setAttribute("data-effects", "lite");
    else el?.removeAttribute("data-effects");
  };
  const useStore = create<EffectsState>()(
    persist(
      (set) => ({
        choice: null,
        setChoice: (mode) => {
          apply(mode);
          set({ choice: mode });
        },
      }),
      {
        name: EFFECTS_STORAGE_KEY,
        version: 0,
        storage: safeJSONStorage(storage),
        partialize: ({ choice }) => ({ choice }),
        // A stored choice that is neither mode (an edited or foreign entry) counts as none.
        merge: (stored, current) => ({ ...current, choice: readChoice(stored) }),
        onRehydrateStorage: () => (state) => apply(state?.choice ?? detect()),
      },
    ),
  );
  const effectiveMode = (state: Pick<EffectsState, "choice">): EffectsMode => state.choice ?? detect();
  return { useEffectsStore: useStore, effectiveMode };
}

const effects = createEffectsStore();

export const useEffectsStore = effects.useEffectsStore;

/** The mode in force: the user's choice, else the probe's answer. */
export const useEffectsMode = (): EffectsMode => useEffectsStore(effects.effectiveMode);
