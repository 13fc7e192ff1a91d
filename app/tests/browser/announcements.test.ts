import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { sampleAnnouncement, sampleUser } from "@mavlet/ui/contract/fixtures";
import { browserSuite, pageClock, runUntil, text } from "./harness";

const { open } = browserSuite();
const signedIn = { auth_current_user: sampleUser() };
const READ = "mavlet.announcements.read.v1";
const SHOWN = "mavlet.announcements.popup.v1";
const PICTURE = `data:image/svg+xml;base64,${Buffer.from(
  '<svg xmlns="http://www.w3.org/2000/svg" width="8" height="4"><rect width="8" height="4" fill="#4338ca"/></svg>',
).toString("base64")}`;

const announcement = (id: string, over: Record<string, unknown> = {}) =>
  sampleAnnouncement({ id, title: `اطلاعیه ${id}`, body: `متن **${id}**`, ...over });
const list = (...items: unknown[]) => ({ items });

const bell = (page: Page) => page.locator("header").getByRole("button", { name: text("اعلانها") });
const popup = (page: Page) => page.locator("[data-announcement-popup]");
/** A webview whose local storage is full or switched off: every write throws. */
const REFUSING_STORAGE = `Storage.prototype.setItem = function () {
  throw new DOMException("The quota has been exceeded.", "QuotaExceededError");
};`;
const reads = (page: Page, key: string) =>
  page.evaluate((k) => JSON.parse(localStorage.getItem(k) ?? "[]") as string[], key);

describe("bell", () => {
  it.each([
    [9, "۹"],
    [10, "۹+"],
  ])("counts %d unread announcements as %s", async (count, badge) => {
    const items = Array.from({ length: count }, (_, i) => announcement(`a${i}`));
    const { page } = await open({ answers: { ...signedIn, api_get_announcements: list(...items) } });
    await page.locator("[data-bell-badge]").getByText(badge, { exact: true }).waitFor();
    expect(await bell(page).getAttribute("aria-label")).toMatch(text(`اعلانها — ${badge} خواندهنشده`));
  });

  it("lists the first three in its panel and opens one, which then counts as read", async () => {
    const items = ["a1", "a2", "a3", "a4"].map((id) => announcement(id));
    const { page } = await open({
      answers: { ...signedIn, api_get_announcements: list(...items) },
      storage: { [READ]: '["a2"]' },
    });
    await page.locator("[data-bell-badge]").getByText("۳").waitFor();
    await bell(page).click();
    const panel = page.locator("[data-bell-panel]");
    expect(await panel.getByRole("link").allTextContents()).toEqual([
      "اطلاعیه a1",
      "اطلاعیه a2",
      "اطلاعیه a3",
      "نمایش همه\u200cی اطلاعیه\u200cها",
    ]);
    expect(await panel.locator("[data-unread]").count()).toBe(2);
    await panel.getByRole("link", { name: "اطلاعیه a3" }).click();
    await page
      .locator("[data-screen=AnnouncementScreen]")
      .getByRole("heading", { name: "اطلاعیه a3" })
      .waitFor();
    expect(await panel.count()).toBe(0);
    expect(await reads(page, READ)).toEqual(["a2", "a3"]);
    await page.locator("[data-bell-badge]").getByText("۲").waitFor();
  });

  it("closes on Escape and on a press outside it", async () => {
    const { page } = await open({ answers: signedIn });
    await bell(page).click();
    await page.locator("[data-bell-panel]").waitFor();
    await page.keyboard.press("Escape");
    await page.locator("[data-bell-panel]").waitFor({ state: "detached" });
    await bell(page).click();
    await page.locator("main").click({ position: { x: 20, y: 300 } });
    await page.locator("[data-bell-panel]").waitFor({ state: "detached" });
  });

  it("shows nothing unread when the announcements cannot be had", async () => {
    const { page } = await open({ answers: signedIn, errors: { api_get_announcements: "network error" } });
    await bell(page).click();
    await page.getByText(text("هنوز اطلاعیهای منتشر نشده است.")).waitFor();
    expect(await page.locator("[data-bell-badge]").count()).toBe(0);
  });
});

describe("list and detail", () => {
  it("marks unread entries and opens one with its picture, body and button", async () => {
    const items = [
      announcement("a1", {
        imageUrl: PICTURE,
        buttonHref: "/store/p-witcher",
        buttonLabel: "دیدن فارسی‌ساز",
      }),
      announcement("a2"),
    ];
    const { page } = await open({
      path: "/announcements",
      answers: { ...signedIn, api_get_announcements: list(...items) },
      storage: { [READ]: '["a2"]' },
    });
    await page.locator("[data-announcement=a1][data-unread]").waitFor();
    expect(await page.locator("[data-announcement=a2][data-unread]").count()).toBe(0);
    await page.locator("[data-announcement=a1]").click();
    const article = page.locator("article[data-announcement=a1]");
    await article.waitFor();
    expect(await article.locator("[data-announcement-image] img").getAttribute("src")).toBe(PICTURE);
    expect(await article.locator(".markdown strong").textContent()).toBe("a1");
    await expect.poll(() => reads(page, READ)).toEqual(["a2", "a1"]);
    await page.getByRole("button", { name: text("دیدن فارسیساز") }).click();
    await page.locator("[data-screen=ProductScreen]").waitFor();
    expect(new URL(page.url()).pathname).toBe("/store/p-witcher");
  });

  it("says so for an id the list does not hold, and for an empty or failed list", async () => {
    const { page } = await open({ path: "/announcements/gone", answers: signedIn });
    await page.getByText(text("این اطلاعیه پیدا نشد")).waitFor();
    expect(await reads(page, READ)).toEqual([]);
    await page.getByRole("link", { name: text("همهی اطلاعیهها") }).click();
    await page.locator("[data-announcement=an-1]").waitFor();

    const empty = await open({
      path: "/announcements",
      answers: { ...signedIn, api_get_announcements: list() },
    });
    await empty.page.getByText(text("هنوز اطلاعیهای منتشر نشده است")).waitFor();
    const failed = await open({
      path: "/announcements",
      answers: signedIn,
      errors: { api_get_announcements: "network error" },
    });
    await failed.page.getByText(text("دریافت اطلاعیهها ناموفق بود")).waitFor();
  });

  it("never shows a picture whose address is not a web or picture address", async () => {
    const { page } = await open({
      path: "/announcements/a1",
      answers: {
        ...signedIn,
        api_get_announcements: list(announcement("a1", { imageUrl: "javascript:alert(1)" })),
      },
    });
    await page.locator("article[data-announcement=a1]").waitFor();
    expect(await page.locator("article img").count()).toBe(0);
  });
});

describe("button targets", () => {
  // Every kind of address the service could put behind a button: only a path of the app moves the
  // router, only https reaches the browser, everything else goes nowhere.
  it.each([
    ["/store/abc", { path: "/store/abc" }],
    ["/store/browse?kind=tag&value=a%20b", { path: "/store/browse" }],
    ["https://mavlet.ir/blog", { external: "https://mavlet.ir/blog" }],
    ["http://mavlet.ir/blog", {}],
    ["javascript:alert(1)", {}],
    ["data:text/html,<b>x</b>", {}],
    ["//evil.example/x", {}],
    ["/\\evil.example", {}],
    ["/\t/evil.example", {}],
    ["/\n/evil.example", {}],
  ])("%j", async (href, expected: { path?: string; external?: string }) => {
    const { page, callsOf } = await open({
      path: "/announcements/a1",
      answers: { ...signedIn, api_get_announcements: list(announcement("a1", { buttonHref: href })) },
    });
    await page.getByRole("button", { name: text("مشاهده", true) }).click();
    if (expected.path) {
      await page.waitForURL((url) => url.pathname === expected.path);
      expect(page.url()).toBe(new URL(page.url()).origin + href);
      expect(await callsOf("open_external")).toEqual([]);
    } else if (expected.external) {
      await expect
        .poll(async () => (await callsOf("open_external")).map((c) => c.args))
        .toEqual([{ url: expected.external }]);
      expect(new URL(page.url()).pathname).toBe("/announcements/a1");
    } else {
      expect(new URL(page.url()).pathname).toBe("/announcements/a1");
      // Anything the button started has reached the bridge by the time the next screen shows.
      await page.getByRole("link", { name: text("همهی اطلاعیهها") }).click();
      await page.locator("[data-screen=AnnouncementsScreen]").waitFor();
      expect(await callsOf("open_external")).toEqual([]);
    }
  });
});

describe("popup", () => {
  const popupList = list(
    announcement("p1", { popup: true, imageUrl: PICTURE, buttonLabel: "بزن بریم", buttonHref: "/library" }),
    announcement("p2", { popup: true }),
  );

  // The wait starts with the list's arrival, which the bell's count shows in the same moment.
  it("opens 2.5 s after the announcements arrive and marks itself shown when closed, not read", async () => {
    const { page } = await open({
      answers: { ...signedIn, api_get_announcements: popupList },
      stoppedClock: true,
    });
    const clock = pageClock(page);
    const arrived = await clock.until(page.locator("[data-bell-badge]"));
    await clock.to(arrived + 2_480);
    expect(await popup(page).count()).toBe(0);
    await clock.until(popup(page), 40);
    expect(await page.getByRole("dialog").getByRole("heading").textContent()).toBe("اطلاعیه p1");
    expect(await popup(page).locator("img").getAttribute("src")).toBe(PICTURE);
    await page.keyboard.press("Escape");
    expect(await reads(page, SHOWN)).toEqual(["p1"]);
    expect(await reads(page, READ)).toEqual([]);
    // The second popup announcement waits behind the first one.
    await clock.to(clock.now() + 5_000);
    expect(await reads(page, SHOWN)).toEqual(["p1"]);
    expect(await page.locator("[data-announcement-popup=p2]").count()).toBe(0);
  });

  it("follows its button and marks itself shown", async () => {
    const { page } = await open({
      answers: { ...signedIn, api_get_announcements: popupList },
      stoppedClock: true,
    });
    await pageClock(page).until(popup(page), 6_000);
    await page.getByRole("button", { name: text("بزن بریم") }).click();
    await page.locator("[data-screen=LibraryScreen]").waitFor();
    expect(await reads(page, SHOWN)).toEqual(["p1"]);
  });

  it("never opens for an announcement already read or shown", async () => {
    for (const storage of [{ [READ]: '["p1"]' }, { [SHOWN]: '["p1"]' }] as Array<Record<string, string>>) {
      const { page } = await open({
        answers: { ...signedIn, api_get_announcements: popupList },
        storage,
        stoppedClock: true,
      });
      const clock = pageClock(page);
      const arrived = await clock.until(page.locator("[data-bell-badge]"));
      await clock.to(arrived + 5_000);
      expect(await popup(page).count()).toBe(0);
    }
  });

  it("closes, stays closed and counts opened announcements as read when storage refuses writes", async () => {
    const { page } = await open({
      answers: { ...signedIn, api_get_announcements: popupList },
      stoppedClock: true,
      initScript: REFUSING_STORAGE,
    });
    const clock = pageClock(page);
    await clock.until(popup(page), 6_000);
    await page.keyboard.press("Escape");
    await runUntil(page, async () => (await popup(page).count()) === 0);
    await clock.to(clock.now() + 5_000);
    expect(await popup(page).count()).toBe(0);
    expect(await page.locator("[data-bell-badge]").textContent()).toBe("۲");

    await bell(page).click();
    await page.locator("[data-bell-panel]").getByRole("link", { name: "اطلاعیه p2" }).click();
    await runUntil(page, page.locator("article[data-announcement=p2]"));
    await runUntil(page, page.locator("[data-bell-badge]").getByText("۱", { exact: true }));
    expect(await reads(page, READ)).toEqual([]);
  });
});
