import { describe, expect, it, vi } from "vitest";
import type { EventMessage } from "../bridge/event";
import { createSubscriptions, type ListenFn } from "./events";

/** A bridge whose registrations complete only when the test says so. */
function fakeEvents() {
  const handlers = new Map<string, (m: EventMessage<unknown>) => void>();
  const unlistened: string[] = [];
  const completions: Array<() => void> = [];
  const listen = ((event: string, handler: (m: EventMessage<unknown>) => void) =>
    new Promise((resolve) => {
      completions.push(() => {
        handlers.set(event, handler);
        resolve(async () => {
          handlers.delete(event);
          unlistened.push(event);
        });
      });
    })) as ListenFn;
  const emit = (event: string, payload: unknown) => handlers.get(event)?.({ event, id: 1, payload });
  const complete = async () => {
    completions.splice(0).forEach((c) => c());
    await new Promise((r) => setTimeout(r, 0));
  };
  return { listen, emit, complete, unlistened };
}

const progress = (over: Record<string, unknown> = {}) => ({
  downloadId: "d-1",
  productId: "p-1",
  version: "1.0",
  state: "running",
  downloadedBytes: 10,
  totalBytes: 100,
  error: null,
  ...over,
});

describe("progress subscriptions", () => {
  it("passes parsed payloads on and drops those that break the contract", async () => {
    const bridge = fakeEvents();
    const handler = vi.fn();
    createSubscriptions(bridge.listen).onDownloadProgress(handler);
    await bridge.complete();
    bridge.emit("download://progress", { ...progress(), extra: 1 });
    bridge.emit("download://progress", progress({ downloadedBytes: -1 }));
    bridge.emit("download://progress", progress({ state: "stalled" }));
    expect(handler).toHaveBeenCalledTimes(1);
    expect(handler).toHaveBeenCalledWith(progress());
  });

  it("removes a listener whose unsubscribe came before its registration", async () => {
    const bridge = fakeEvents();
    const handler = vi.fn();
    const unsubscribe = createSubscriptions(bridge.listen).onInstallProgress(handler);
    unsubscribe();
    unsubscribe();
    await bridge.complete();
    expect(bridge.unlistened).toEqual(["install://progress"]);
    bridge.emit("install://progress", {
      productId: "p",
      version: "1",
      state: "done",
      processedFiles: 1,
      totalFiles: 1,
      error: null,
    });
    expect(handler).not.toHaveBeenCalled();
  });

  it("unlistens once however often unsubscribe is called", async () => {
    const bridge = fakeEvents();
    const unsubscribe = createSubscriptions(bridge.listen).onUpdateProgress(() => {});
    await bridge.complete();
    unsubscribe();
    unsubscribe();
    await bridge.complete();
    expect(bridge.unlistened).toEqual(["update://progress"]);
  });

  it("fills the defaults of an update payload", async () => {
    const bridge = fakeEvents();
    const handler = vi.fn();
    createSubscriptions(bridge.listen).onUpdateProgress(handler);
    await bridge.complete();
    bridge.emit("update://progress", { phase: "installing", downloadedBytes: 5 });
    expect(handler).toHaveBeenCalledWith({
      phase: "installing",
      downloadedBytes: 5,
      totalBytes: null,
      message: null,
    });
  });
});
