import type { PersistStorage, StorageValue } from "zustand/middleware";

export interface KeyValueStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
  removeItem(key: string): void;
}

export function browserStorage(): KeyValueStorage | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    // Reading the property itself throws where storage is switched off.
    return null;
  }
}

/**
 * Local storage for the persisted stores that can never stop the interface from starting: an entry
 * that is not JSON or not a `{state, version}` record reads as absent (the store keeps its initial
 * state), and a write that the webview refuses (full or switched-off storage) is dropped, so an
 * action that changes a persisted store never fails for it.
 */
export function safeJSONStorage<S>(
  storage: () => KeyValueStorage | null = browserStorage,
): PersistStorage<S> {
  return {
    getItem: (name) => {
      try {
        const raw = storage()?.getItem(name);
        if (raw == null) return null;
        const value: unknown = JSON.parse(raw);
        if (typeof value !== "object" || value === null) return null;
        const { state, version } = value as { state?: unknown; version?: unknown };
        if (typeof state !== "object" || state === null || Array.isArray(state)) return null;
        if (version !== undefined && typeof version !== "number") return null;
        return value as StorageValue<S>;
      } catch {
        return null;
      }
    },
    setItem: (name, value) => {
      try {
        storage()?.setItem(name, JSON.stringify(value));
      } catch {
        // Nothing the user could do about it; the state still lives in memory.
      }
    },
    removeItem: (name) => {
      try {
        storage()?.removeItem(name);
      } catch {
        // As for writes.
      }
    },
  };
}

/** One text entry of local storage, or null when it is absent or storage cannot be read. */
export function readStoredText(
  key: string,
  storage: () => KeyValueStorage | null = browserStorage,
): string | null {
  try {
    return storage()?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

/** Writes one text entry; false when the webview refused it (the value then lives in memory only). */
export function writeStoredText(
  key: string,
  value: string,
  storage: () => KeyValueStorage | null = browserStorage,
): boolean {
  try {
    const target = storage();
    if (!target) return false;
    target.setItem(key, value);
    return true;
  } catch {
    return false;
  }
}
