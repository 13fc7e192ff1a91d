import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { sampleProduct, sampleUser } from "@mavlet/ui/contract/fixtures";
import { browserSuite, fake, text, toastOf } from "./harness";

const { open } = browserSuite();

const ID = "p-witcher";
const entry = (over: Record<string, unknown> = {}) => ({
  ...sampleProduct(),
  installedVersion: null,
  installable: true,
  installBlockedReason: null,
  ...over,
});
const record = {
  productId: ID,
  version: "1.0.0",
  component: "steam",
  gameDir: "/games/witcher",
  files: ["data/fa.pak"],
  backedUp: [],
  installedAtUnix: 1_700_000_000,
};
const answers = {
  auth_current_user: sampleUser(),
  api_get_library: { items: [entry()] },
  pick_folder: "  /games/witcher  ",
  detect_install: { productId: ID, version: "1.0.0", component: "steam", totalSizeBytes: 100 },
  installs_list: [],
};

const download = (state: string, over: Record<string, unknown> = {}) => ({
  downloadId: ID,
  productId: ID,
  version: "1.0.0",
  state,
  downloadedBytes: 0,
  totalBytes: 0,
  error: null,
  ...over,
});
const install = (state: string, over: Record<string, unknown> = {}) => ({
  productId: ID,
  version: "1.0.0",
  state,
  processedFiles: 0,
  totalFiles: 0,
  error: null,
  ...over,
});

const tile = (page: Page, id = ID) => page.locator(`[data-library-tile="${id}"]`);
const control = (page: Page, id = ID) => tile(page, id).locator("[data-install-control]");
const wizard = (page: Page) => page.locator("[data-install-wizard]");
const button = (scope: Page | ReturnType<Page["locator"]>, name: string) =>
  scope.getByRole("button", { name: text(name, true) });
const emitDownload = (page: Page, state: string, over: Record<string, unknown> = {}) =>
  fake.emit(page, "download://progress", download(state, over));
const emitInstall = (page: Page, state: string, over: Record<string, unknown> = {}) =>
  fake.emit(page, "install://progress", install(state, over));
const viewOf = (page: Page, id = ID) => control(page, id).getAttribute("data-install-control");

/** From the library tile through the dialog into the wizard, with the folder checked. */
async function toDetected(page: Page) {
  await button(control(page), "دانلود و نصب").click();
  await page.locator("[data-install-dialog]").waitFor();
  await button(page.locator("[data-install-dialog]"), "نصب").click();
  await expect.poll(() => wizard(page).getAttribute("data-install-wizard")).toBe("1");
  await button(wizard(page), "انتخاب پوشه…").click();
  await wizard(page).getByText("/games/witcher").waitFor();
  await button(wizard(page), "بررسی پوشه و ادامه").click();
  await expect.poll(() => wizard(page).getAttribute("data-install-wizard")).toBe("2");
}

/** Waits until the control listens, so that an emitted event cannot be lost before it does. */
const listening = (page: Page) =>
  expect
    .poll(() =>
      page.evaluate(() =>
        (window as unknown as { __fake: { listenerCount: (e: string) => number } }).__fake.listenerCount(
          "install://progress",
        ),
      ),
    )
    .toBeGreaterThan(0);

describe("the install road", () => {
  it("goes from a library tile to an installed pack and back, following the core's events", async () => {
    const { page, callsOf } = await open({
      answers,
      path: "/library",
      hold: ["install_start", "install_revert"],
    });
    await listening(page);
    expect(await viewOf(page)).toBe("start");
    await toDetected(page);
    expect((await callsOf("detect_install")).map((c) => c.args)).toEqual([
      { productId: ID, gameDir: "/games/witcher", version: null },
    ]);
    expect(await wizard(page).locator("[data-detected]").textContent()).toMatch(/STEAM/);

    await button(wizard(page), "شروع دانلود").click();
    await expect
      .poll(async () => (await callsOf("download_start")).map((c) => c.args))
      .toEqual([{ productId: ID, version: null, component: "steam" }]);

    await emitDownload(page, "running", { downloadedBytes: 50_000_000, totalBytes: 100_000_000 });
    await expect.poll(() => wizard(page).getAttribute("data-install-wizard")).toBe("3");
    await wizard(page).getByText("۵۰٪").waitFor();
    await wizard(page).getByText(text("۵۰ مگابایت از ۱۰۰ مگابایت")).waitFor();
    expect(await viewOf(page)).toBe("downloading");

    await button(wizard(page), "مکث").click();
    await expect
      .poll(async () => (await callsOf("download_pause")).map((c) => c.args))
      .toEqual([{ productId: ID }]);
    await emitDownload(page, "paused", { downloadedBytes: 50_000_000, totalBytes: 100_000_000 });
    await wizard(page).getByText(text("دانلود متوقف شده است")).waitFor();
    expect(await button(wizard(page), "مکث").count()).toBe(0);
    await button(wizard(page), "ادامه").click();
    await expect
      .poll(async () => (await callsOf("download_resume")).map((c) => c.args))
      .toEqual([{ productId: ID, version: null, component: "steam" }]);

    await emitDownload(page, "running", { downloadedBytes: 90_000_000, totalBytes: 100_000_000 });
    await emitDownload(page, "verifying", { downloadedBytes: 100_000_000, totalBytes: 100_000_000 });
    await wizard(page).getByText(text("در حال بررسی صحت فایلها…")).waitFor();
    // Nothing to stop while the pack is being hashed.
    expect(await button(wizard(page), "مکث").count()).toBe(0);
    expect(await button(wizard(page), "لغو دانلود").count()).toBe(0);

    await emitDownload(page, "done", { downloadedBytes: 100_000_000, totalBytes: 100_000_000 });
    await expect.poll(() => wizard(page).getAttribute("data-install-wizard")).toBe("4");
    expect(await viewOf(page)).toBe("ready");
    await button(wizard(page), "نصب").click();
    await expect
      .poll(async () => (await callsOf("install_start")).map((c) => c.args))
      .toEqual([{ productId: ID, version: "1.0.0", gameDir: "/games/witcher" }]);
    // The job's command answers only when the job has ended: until then nothing can be clicked twice.
    expect(await button(wizard(page), "نصب").isDisabled()).toBe(true);

    await emitInstall(page, "verifying");
    await emitInstall(page, "backing_up", { processedFiles: 1, totalFiles: 4 });
    await wizard(page).getByText(text("در حال تهیهی نسخهی پشتیبان…")).waitFor();
    await wizard(page).getByText("۱/۴").waitFor();
    await control(page).getByText(text("در حال تهیهی نسخهی پشتیبان… (۱/۴)")).waitFor();
    await emitInstall(page, "installing", { processedFiles: 3, totalFiles: 4 });
    await fake.setAnswer(page, "installs_list", [record]);
    await emitInstall(page, "done", { processedFiles: 4, totalFiles: 4 });
    await toastOf(page, "نصب با موفقیت انجام شد.").waitFor();
    await fake.release(page, "install_start", null);
    // The refreshed installs list shows the record: the tile is installed and the wizard gone.
    await expect.poll(() => viewOf(page)).toBe("installed");
    expect(await control(page).textContent()).toMatch(text("فارسیساز نصب شده(STEAM)"));
    expect(await wizard(page).count()).toBe(0);

    await button(control(page), "حذف و بازگردانی").click();
    await expect
      .poll(async () => (await callsOf("install_revert")).map((c) => c.args))
      .toEqual([{ productId: ID }]);
    await emitInstall(page, "reverting", { processedFiles: 1, totalFiles: 4 });
    await expect.poll(() => viewOf(page)).toBe("working");
    await control(page).getByText(text("در حال بازگردانی…")).waitFor();
    await fake.setAnswer(page, "installs_list", []);
    await emitInstall(page, "reverted", { processedFiles: 4, totalFiles: 4 });
    await toastOf(page, "فایلهای بازی بازگردانی شدند.").waitFor();
    await fake.release(page, "install_revert", null);
    // The pack is still downloaded, as far as this control remembers: ready to install again.
    await expect.poll(() => viewOf(page)).toBe("ready");
    expect((await callsOf("installs_list")).length).toBe(3);
  });

  it("lets events of another product change nothing", async () => {
    const { page } = await open({ answers, path: "/library" });
    await listening(page);
    await fake.emit(page, "download://progress", {
      ...download("running"),
      downloadId: "p-other",
      productId: "p-other",
    });
    await fake.emit(page, "install://progress", { ...install("installing"), productId: "p-other" });
    await fake.emit(page, "download://progress", { ...download("error"), productId: "p-other", error: "x" });
    expect(await viewOf(page)).toBe("start");
    expect(await toastOf(page, "x").count()).toBe(0);
  });

  it("returns to the start on a cancelled download, after asking the core to cancel", async () => {
    const { page, callsOf } = await open({ answers, path: "/library" });
    await listening(page);
    await toDetected(page);
    await button(wizard(page), "شروع دانلود").click();
    await emitDownload(page, "running", { downloadedBytes: 0, totalBytes: 0 });
    await wizard(page).getByText("۰٪").waitFor();
    await emitDownload(page, "running", { downloadedBytes: 150, totalBytes: 100 });
    await wizard(page).getByText("۱۰۰٪").waitFor();
    await button(wizard(page), "لغو دانلود").click();
    await expect
      .poll(async () => (await callsOf("download_cancel")).map((c) => c.args))
      .toEqual([{ productId: ID }]);
    await emitDownload(page, "cancelled", { version: "" });
    await expect.poll(() => viewOf(page)).toBe("start");
    // The detection is kept: the wizard is back at its second step.
    expect(await wizard(page).getAttribute("data-install-wizard")).toBe("2");
  });

  it("shows a failed download's text as it arrives and falls back to the start", async () => {
    const { page } = await open({ answers, path: "/library" });
    await listening(page);
    await emitDownload(page, "running", { downloadedBytes: 5, totalBytes: 10 });
    await expect.poll(() => viewOf(page)).toBe("downloading");
    await emitDownload(page, "error", { error: "download error: network error" });
    await toastOf(page, "download error: network error").waitFor();
    await expect.poll(() => viewOf(page)).toBe("start");
  });

  it("keeps a failed install ready to try again, and shows the job's text", async () => {
    const { page } = await open({ answers, path: "/library" });
    await listening(page);
    await emitDownload(page, "done", { downloadedBytes: 10, totalBytes: 10 });
    await emitInstall(page, "installing", { processedFiles: 1, totalFiles: 2 });
    await expect.poll(() => viewOf(page)).toBe("working");
    await emitInstall(page, "error", { error: "install error: disk full" });
    await toastOf(page, "install error: disk full").waitFor();
    await expect.poll(() => viewOf(page)).toBe("ready");
  });

  it.each([
    ["a plain text", "install error: unknown game version", "شناسایی نسخهی بازی ناموفق بود."],
    [
      "a service error",
      { code: "NOT_FOUND", message: "نسخهای برای این بازی پیدا نشد." },
      "نسخهای برای این بازی پیدا نشد.",
    ],
  ])("shows a folder check failed with %s in the wizard and frees it again", async (_kind, error, shown) => {
    const { page, callsOf } = await open({ answers, path: "/library", errors: { detect_install: error } });
    await listening(page);
    await button(control(page), "دانلود و نصب").click();
    await button(page.locator("[data-install-dialog]"), "نصب").click();
    await button(wizard(page), "انتخاب پوشه…").click();
    await button(wizard(page), "بررسی پوشه و ادامه").click();
    await expect.poll(() => wizard(page).locator("[data-check-error]").textContent()).toMatch(text(shown));
    await wizard(page).getByText(text("مطمئن شوید پوشهی اصلی نصب بازی را انتخاب کردهاید")).waitFor();
    expect(await wizard(page).getAttribute("data-install-wizard")).toBe("1");
    expect(await toastOf(page, shown).count()).toBe(0);
    // Not locked: the check can run again, and a newly chosen folder clears the failure.
    expect(await button(wizard(page), "بررسی پوشه و ادامه").isEnabled()).toBe(true);
    expect(await button(wizard(page), "انتخاب پوشه…").isEnabled()).toBe(true);
    await button(wizard(page), "بررسی پوشه و ادامه").click();
    await expect.poll(async () => (await callsOf("detect_install")).length).toBe(2);
    await button(wizard(page), "انتخاب پوشه…").click();
    await expect.poll(() => wizard(page).locator("[data-check-error]").count()).toBe(0);
  });

  it.each([
    ["a service error", { code: "RATE_LIMITED", message: "لطفاً کمی صبر کنید." }, "لطفاً کمی صبر کنید."],
    ["a plain text", "download error: download already running", "عملیات ناموفق بود."],
  ])("reports a start refused with %s as a toast", async (_kind, error, shown) => {
    const { page } = await open({ answers, path: "/library", errors: { download_start: error } });
    await listening(page);
    await toDetected(page);
    await button(wizard(page), "شروع دانلود").click();
    await toastOf(page, shown).waitFor();
    expect(await wizard(page).getAttribute("data-install-wizard")).toBe("2");
    expect(await button(wizard(page), "شروع دانلود").isEnabled()).toBe(true);
  });

  it("changes nothing when the folder dialog is cancelled", async () => {
    const { page, callsOf } = await open({ answers: { ...answers, pick_folder: null }, path: "/library" });
    await button(control(page), "دانلود و نصب").click();
    await button(page.locator("[data-install-dialog]"), "نصب").click();
    await button(wizard(page), "انتخاب پوشه…").click();
    await expect.poll(async () => (await callsOf("pick_folder")).length).toBe(1);
    await wizard(page).getByText(text("هنوز پوشهای انتخاب نشده است")).waitFor();
    expect(await button(wizard(page), "بررسی پوشه و ادامه").isDisabled()).toBe(true);
  });
});
