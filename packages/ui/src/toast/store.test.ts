import { afterEach, describe, expect, it, vi } from "vitest";
import { createToastStore } from "./store";

afterEach(() => {
  vi.useRealTimers();
});

describe("toast store", () => {
  it("numbers toasts from 1 and keeps them in the order added", () => {
    const store = createToastStore();
    store.getState().add({ type: "info", message: "a" });
    store.getState().add({ type: "error", message: "b" });
    expect(store.getState().toasts.map((t) => [t.id, t.message])).toEqual([
      [1, "a"],
      [2, "b"],
    ]);
  });

  it("removes a toast after 3.8 s by default, and at once when dismissed", () => {
    vi.useFakeTimers();
    const store = createToastStore();
    const first = store.getState().add({ type: "success", message: "a" });
    store.getState().add({ type: "success", message: "b", duration: 10_000 });
    vi.advanceTimersByTime(3799);
    expect(store.getState().toasts).toHaveLength(2);
    vi.advanceTimersByTime(1);
    expect(store.getState().toasts.map((t) => t.message)).toEqual(["b"]);
    store.getState().dismiss(first);
    store.getState().dismiss(2);
    expect(store.getState().toasts).toEqual([]);
  });
});
