import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { sampleUser } from "@mavlet/ui/contract/fixtures";
import { browserSuite, fake, pageClock, text } from "./harness";

const { open } = browserSuite();
const signedIn = { auth_current_user: sampleUser() };
const offer = (over: Record<string, unknown> = {}) => ({
  available: true,
  currentVersion: "1.2.0",
  version: "1.3.0",
  notes: "## تازه‌ها\n- **نصب** سریع‌تر",
  pubDate: "2025-03-09 8:05:00.0 +00:00:00",
  ...over,
});

const dialog = (page: Page) => page.locator("[data-update-dialog]");
const chip = (page: Page) => page.locator("[data-update-chip]");
const gone = (page: Page) => dialog(page).waitFor({ state: "detached" });
const checks = async (callsOf: (c: string) => Promise<unknown[]>) => (await callsOf("update_check")).length;

// The checker's wait starts when the gate renders, between the page's start and the moment its first
// screen shows.
describe("automatic check", () => {
  it("asks once, 4 s after the gate renders, and opens the dialog for a new version", async () => {
    const { page, callsOf } = await open({
      answers: { ...signedIn, update_check: offer() },
      stoppedClock: true,
    });
    const clock = pageClock(page);
    const shown = await clock.until(page.locator("[data-screen=HomeScreen]"));
    await clock.to(3_990);
    expect(await checks(callsOf)).toBe(0);
    await clock.until(dialog(page), shown + 4_100);
    expect(await checks(callsOf)).toBe(1);
    expect(clock.now()).toBeLessThanOrEqual(shown + 4_100);
    expect(await dialog(page).textContent()).toMatch(text("نسخهی 1.3.0 منتشر شد"));
    expect(await dialog(page).textContent()).toMatch(text("نسخهی فعلی شما 1.2.0"));
    expect(await dialog(page).locator("strong").textContent()).toBe("نصب");
    // The chip waits in the top bar as well; no second automatic check follows.
    await clock.until(chip(page));
    await clock.to(clock.now() + 60_000);
    expect(await checks(callsOf)).toBe(1);
  });

  it("runs on the sign-in screen too, and opens nothing for a version put off before", async () => {
    const { page, callsOf } = await open({
      answers: { update_check: offer() },
      storage: { "mavlet.update.dismissed": "1.3.0" },
      stoppedClock: true,
    });
    const clock = pageClock(page);
    const shown = await clock.until(page.locator("[data-screen=LoginScreen]"));
    await clock.to(shown + 4_010);
    expect(await checks(callsOf)).toBe(1);
    await clock.to(shown + 5_000);
    expect(await dialog(page).count()).toBe(0);
  });

  it("opens again for a newer version than the one put off", async () => {
    const { page } = await open({
      answers: { ...signedIn, update_check: offer({ version: "1.3.1" }) },
      storage: { "mavlet.update.dismissed": "1.3.0" },
      stoppedClock: true,
    });
    await pageClock(page).until(dialog(page), 6_000);
  });

  it("shows nothing when there is no update or the check fails", async () => {
    for (const errors of [{}, { update_check: "upstream error: update check failed: offline" }]) {
      const { page, callsOf } = await open({ answers: signedIn, errors, stoppedClock: true });
      const clock = pageClock(page);
      const shown = await clock.until(page.locator("[data-screen=HomeScreen]"));
      await clock.to(shown + 4_010);
      expect(await checks(callsOf)).toBe(1);
      await clock.to(shown + 5_000);
      expect(await chip(page).count()).toBe(0);
      expect(await page.getByRole("dialog").count()).toBe(0);
    }
  });
});

describe("dialog", () => {
  // Through the settings screen's quiet check and its button, on real time (the dialog's own
  // animations do not run on the page clock). A version put off earlier keeps the automatic check
  // from opening the dialog behind the test's back.
  const opened = async (answers: Record<string, unknown> = {}, putOff = "1.3.0") => {
    const result = await open({
      path: "/settings",
      answers: { ...signedIn, update_check: offer(), ...answers },
      storage: { "mavlet.update.dismissed": putOff },
    });
    await result.page.getByRole("button", { name: text("مشاهده و نصب") }).click();
    await dialog(result.page).waitFor();
    return result;
  };

  it("puts the version off with «فعلاً نه», and the chip still opens it", async () => {
    const { page } = await opened({}, "1.2.9");
    await page.getByRole("button", { name: text("فعلاً نه") }).click();
    await gone(page);
    expect(await page.evaluate(() => localStorage.getItem("mavlet.update.dismissed"))).toBe("1.3.0");
    expect(await chip(page).getAttribute("aria-label")).toMatch(text("نصب نسخهی 1.3.0 لانچر"));
    await chip(page).click();
    await dialog(page).waitFor();
  });

  it("closes with Escape without putting the version off", async () => {
    const { page } = await opened();
    // The store read the put-off version at start; an empty entry now shows whether closing writes.
    await page.evaluate(() => localStorage.removeItem("mavlet.update.dismissed"));
    await page.keyboard.press("Escape");
    await gone(page);
    expect(await page.evaluate(() => localStorage.getItem("mavlet.update.dismissed"))).toBeNull();
  });

  it("installs with a restart, follows the progress and cannot be closed meanwhile", async () => {
    const { page, callsOf } = await opened({});
    await fake.hold(page, "update_install");
    await page.getByRole("button", { name: text("بهروزرسانی و راهاندازی مجدد") }).click();
    const box = page.locator("[data-update-progress]");
    await box.waitFor();
    expect((await callsOf("update_install"))[0]!.args).toEqual({ restart: true });
    expect(await box.textContent()).toMatch(text("در حال دریافت…"));
    const figure = box.locator("[data-progress-figure]");
    const bar = box.locator("[data-progress-bar]");
    const emit = (payload: Record<string, unknown>) => fake.emit(page, "update://progress", payload);

    await emit({ phase: "downloading", downloadedBytes: 50, totalBytes: 100, message: null });
    await expect.poll(() => figure.textContent()).toBe("۵۰٪");
    expect(await bar.getAttribute("style")).toContain("width: 50%");
    await emit({ phase: "downloading", downloadedBytes: 150, totalBytes: 100, message: null });
    await expect.poll(() => figure.textContent()).toBe("۱۰۰٪");
    await emit({ phase: "downloading", downloadedBytes: 3_000_000, message: null });
    await expect.poll(() => figure.textContent()).toMatch(text("۳ مگابایت"));
    expect(await bar.getAttribute("style")).toContain("width: 100%");
    // A payload that does not fit never reaches the box.
    await emit({ phase: "downloading", downloadedBytes: -1 });
    await emit({ phase: "installing", downloadedBytes: 3_000_000, totalBytes: 3_000_000, message: null });
    await expect.poll(() => box.textContent()).toMatch(text("در حال نصب…"));

    expect(await page.getByRole("button", { name: text("فعلاً نه") }).isDisabled()).toBe(true);
    expect(await chip(page).textContent()).toMatch(text("در حال بهروزرسانی…"));
    await page.keyboard.press("Escape");
    await page.getByRole("button", { name: text("بستن", true) }).click();
    expect(await dialog(page).count()).toBe(1);
  });

  it("comes back with its fixed text and both buttons after a failed install", async () => {
    const { page } = await opened({});
    await fake.setError(page, "update_install", "upstream error: update install failed: bad signature");
    await page.getByRole("button", { name: text("بهروزرسانی و راهاندازی مجدد") }).click();
    await page
      .getByRole("alert")
      .getByText(text("نصب بهروزرسانی ناموفق بود. بعداً دوباره تلاش کنید."))
      .waitFor();
    expect(await page.getByRole("button", { name: text("فعلاً نه") }).isDisabled()).toBe(false);
    expect(await page.getByText("bad signature").count()).toBe(0);
  });
});

describe("a launcher that cannot install the update itself", () => {
  it.each([
    ["package-manager", "با مدیر بستههای سیستم نصب شده است"],
    ["not-writable", "نسخهی جدید را خودتان نصب کنید یا از کسی که لانچر را نصب کرده است بخواهید"],
  ])("(%s) tells how to update in place of the install button", async (why, advice) => {
    const { page, callsOf } = await open({
      path: "/settings",
      answers: { ...signedIn, update_check: offer({ installBlocked: why }) },
      storage: { "mavlet.update.dismissed": "1.3.0" },
    });
    const ready = page.locator("[data-update-ready]");
    await ready.waitFor();
    expect(await ready.textContent()).toMatch(text("نسخهی 1.3.0 منتشر شده است."));
    expect(await ready.locator(`[data-update-blocked=${why}]`).textContent()).toMatch(text(advice));
    expect(await ready.getByRole("button").count()).toBe(0);

    await chip(page).click();
    await dialog(page).waitFor();
    const shown = await dialog(page).textContent();
    expect(shown).toMatch(text("نسخهی 1.3.0 منتشر شد"));
    expect(shown).toMatch(text("تغییرات این نسخه"));
    expect(shown).toMatch(text(advice));
    expect(shown).not.toMatch(text("بهصورت خودکار دانلود و نصب میشود"));
    const install = dialog(page).getByRole("button", { name: text("بهروزرسانی و راهاندازی مجدد") });
    expect(await install.count()).toBe(0);
    await dialog(page)
      .getByRole("button", { name: text("فعلاً نه") })
      .click();
    await gone(page);
    expect(await callsOf("update_install")).toHaveLength(0);
  });
});
