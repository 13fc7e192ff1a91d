import { describe, expect, it, vi } from "vitest";
import { UpdateCheckResult, UpdateProgress } from "@mavlet/ui/contract";
import type { KeyValueStorage } from "@mavlet/ui";
import { memoryStorage as memory } from "@mavlet/ui/storage/memory";
import { createUpdateStore, DISMISSED_KEY, progressView, type CheckMode } from "./updateStore";

const result = (available: boolean, version: string | null = available ? "1.3.0" : null) =>
  UpdateCheckResult.parse({ available, currentVersion: "1.2.0", version });

function storeWith(check: () => Promise<unknown>, stored: Record<string, string> = {}) {
  const storage = memory(stored);
  const api = {
    updateCheck: vi.fn(check) as unknown as () => Promise<UpdateCheckResult>,
    updateInstall: vi.fn(async () => null),
  };
  return { store: createUpdateStore({ api, storage: () => storage }), api, storage };
}

describe("check: whether the dialog opens", () => {
  it.each<[CheckMode, boolean, string | null, string | null, boolean, boolean]>([
    // mode, available, offered version, dismissed version, open before, open after
    ["auto", true, "1.3.0", null, false, true],
    ["auto", true, "1.3.0", "1.3.0", false, false],
    ["auto", true, "1.3.1", "1.3.0", false, true],
    ["auto", true, null, null, false, true],
    ["auto", false, null, null, false, false],
    ["auto", false, null, null, true, true],
    ["auto", true, "1.3.0", "1.3.0", true, true],
    ["quiet", true, "1.3.0", null, false, false],
    ["quiet", true, null, null, false, false],
    ["quiet", true, "1.3.0", null, true, true],
    ["manual", true, "1.3.0", "1.3.0", false, true],
    ["manual", true, null, null, false, true],
    ["manual", false, null, null, false, false],
  ])(
    "%s, available %s, version %s, dismissed %s, open %s: open %s",
    async (mode, available, version, dismissed, before, after) => {
      const { store } = storeWith(
        async () => result(available, version),
        dismissed ? { [DISMISSED_KEY]: dismissed } : {},
      );
      store.setState({ dialogOpen: before });
      const answer = await store.getState().check(mode);
      expect(answer).toEqual(result(available, version));
      expect(store.getState()).toMatchObject({ dialogOpen: after, checking: false, update: answer });
    },
  );
});

describe("check: failures", () => {
  it.each<[CheckMode, string | null]>([
    ["auto", null],
    ["quiet", null],
    ["manual", "بررسی به\u200cروزرسانی ناموفق بود. اتصال اینترنت خود را بررسی کنید."],
  ])("%s: error %j, the last known result kept", async (mode, error) => {
    const known = result(true);
    const { store } = storeWith(async () => {
      throw "upstream error: update check failed: offline";
    });
    store.setState({ update: known, error: "old" });
    expect(await store.getState().check(mode)).toBeNull();
    expect(store.getState()).toMatchObject({ update: known, checking: false, error, dialogOpen: false });
  });

  it("treats a result of the wrong shape as a failure", async () => {
    const { store } = storeWith(async () => {
      UpdateCheckResult.parse({ available: "yes" });
    });
    expect(await store.getState().check("manual")).toBeNull();
    expect(store.getState().error).not.toBeNull();
  });
});

describe("check: collapsing", () => {
  it("runs one command for two checks at once; the second gets what was known", async () => {
    let answer!: (r: UpdateCheckResult) => void;
    const { store, api } = storeWith(() => new Promise((resolve) => (answer = resolve)));
    const first = store.getState().check("auto");
    const second = await store.getState().check("quiet");
    expect(second).toBeNull();
    expect(store.getState().checking).toBe(true);
    answer(result(true));
    expect(await first).toEqual(result(true));
    expect(api.updateCheck).toHaveBeenCalledTimes(1);
    // Once it has ended, the next check asks again.
    void store.getState().check("quiet");
    expect(api.updateCheck).toHaveBeenCalledTimes(2);
  });
});

describe("dismiss", () => {
  it("remembers the offered version across starts and closes the dialog", async () => {
    const { store, storage } = storeWith(async () => result(true, "1.3.0"));
    await store.getState().check("auto");
    store.getState().dismiss();
    expect(store.getState()).toMatchObject({ dismissedVersion: "1.3.0", dialogOpen: false });
    expect(storage.data.get(DISMISSED_KEY)).toBe("1.3.0");
    const next = createUpdateStore({
      api: { updateCheck: async () => result(true), updateInstall: async () => null },
      storage: () => storage,
    });
    expect(next.getState().dismissedVersion).toBe("1.3.0");
  });

  it("stores nothing for an update without a version, so the next start offers it again", async () => {
    const { store, storage } = storeWith(async () => result(true, null));
    await store.getState().check("auto");
    store.getState().dismiss();
    expect(store.getState()).toMatchObject({ dismissedVersion: null, dialogOpen: false });
    expect(storage.data.has(DISMISSED_KEY)).toBe(false);
  });

  it("works in memory when storage refuses", async () => {
    const broken: KeyValueStorage = {
      getItem: () => {
        throw new Error("denied");
      },
      setItem: () => {
        throw new Error("denied");
      },
      removeItem: () => {},
    };
    const store = createUpdateStore({
      api: { updateCheck: async () => result(true), updateInstall: async () => null },
      storage: () => broken,
    });
    expect(store.getState().dismissedVersion).toBeNull();
    await store.getState().check("auto");
    store.getState().dismiss();
    expect(store.getState().dismissedVersion).toBe("1.3.0");
  });
});

describe("install", () => {
  it("asks the core to install and restart, clearing the last attempt's progress and error", async () => {
    const { store, api } = storeWith(async () => result(true));
    store.setState({ error: "x", progress: UpdateProgress.parse({ phase: "error", downloadedBytes: 5 }) });
    const pending = store.getState().install();
    expect(store.getState()).toMatchObject({ installing: true, error: null, progress: null });
    await pending;
    expect(api.updateInstall).toHaveBeenCalledWith(true);
  });

  it("comes back with the fixed text after a failure and keeps the attempt's progress", async () => {
    const { store, api } = storeWith(async () => result(true));
    api.updateInstall.mockImplementation(async () => {
      store
        .getState()
        .setProgress(UpdateProgress.parse({ phase: "downloading", downloadedBytes: 10, totalBytes: 100 }));
      throw "upstream error: update install failed: signature";
    });
    await store.getState().install();
    expect(store.getState()).toMatchObject({
      installing: false,
      error: "نصب به\u200cروزرسانی ناموفق بود. بعداً دوباره تلاش کنید.",
      progress: { downloadedBytes: 10 },
    });
  });
});

describe("progressView", () => {
  const event = (over: Record<string, unknown>) =>
    UpdateProgress.parse({ phase: "downloading", downloadedBytes: 0, ...over });
  it.each([
    ["before any event", null, "در حال دریافت…", null, 0],
    ["half way", event({ downloadedBytes: 50, totalBytes: 100 }), "در حال دریافت…", 50, 50],
    ["without a total", event({ downloadedBytes: 1_500_000 }), "در حال دریافت…", null, 1_500_000],
    ["a total of zero", event({ downloadedBytes: 10, totalBytes: 0 }), "در حال دریافت…", null, 10],
    ["past the total", event({ downloadedBytes: 150, totalBytes: 100 }), "در حال دریافت…", 100, 150],
    ["rounding", event({ downloadedBytes: 2, totalBytes: 3 }), "در حال دریافت…", 67, 2],
    [
      "installing",
      event({ phase: "installing", downloadedBytes: 100, totalBytes: 100 }),
      "در حال نصب…",
      100,
      100,
    ],
  ])("%s", (_name, progress, label, percent, downloaded) => {
    expect(progressView(progress)).toEqual({ label, percent, downloaded });
  });
});
