import { readdirSync } from "node:fs";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import {
  sampleAnnouncement,
  samplePollRound,
  sampleProductDetail,
  sampleUser,
} from "@mavlet/ui/contract/fixtures";
import { fake, browserSuite, runUntil, text, toastOf } from "./harness";
import { distDir } from "./server";

const { open } = browserSuite();
const signedIn = { auth_current_user: sampleUser() };

const ROUTES: Array<[string, string, string]> = [
  ["/", "HomeScreen", "صفحه اصلی"],
  ["/store", "StoreScreen", "تمامی محصولات"],
  ["/store/browse?kind=tag&value=a%20b", "BrowseScreen", "برچسب: a b"],
  ["/store/search?q=witcher", "SearchScreen", "جستوجو"],
  ["/store/timeline", "TimelineScreen", "تازهها و بهروزرسانیها"],
  ["/store/p-witcher", "ProductScreen", "فارسیساز The Witcher 3"],
  ["/library", "LibraryScreen", "کتابخانه"],
  ["/favorites", "FavoritesScreen", "علاقهمندیها"],
  ["/wallet", "WalletScreen", "کیف پول"],
  ["/poll", "PollScreen", "نظرسنجی فارسیساز"],
  ["/downloads", "DownloadsScreen", "دانلودها"],
  ["/support", "SupportScreen", "پشتیبانی"],
  ["/support/new", "NewTicketScreen", "تیکت جدید"],
  ["/support/tk-1", "TicketScreen", "نصب نمیشود"],
  ["/settings", "SettingsScreen", "تنظیمات"],
  ["/about", "AboutScreen", "درباره ما"],
  ["/terms", "TermsScreen", "شرایط و ضوابط"],
  ["/announcements", "AnnouncementsScreen", "اطلاعیهها"],
  ["/announcements/an-1", "AnnouncementScreen", "خبر تازه"],
];

/**
 * Where an element is at every frame of the page's stopped clock, for two seconds from now: an
 * animation that starts a frame or two late still shows its way, and a jump shows none.
 */
async function positions(
  page: Page,
  where: () => Promise<number>,
  done: () => boolean = () => false,
): Promise<number[]> {
  const seen: number[] = [];
  for (let ran = 0; ran < 2_000 && !done(); ran += 16) {
    seen.push(await where());
    await page.clock.runFor(16);
  }
  return seen;
}

/** Moves the router as a link would, without reloading the page. */
const go = (page: Page, path: string) =>
  page.evaluate((p) => {
    history.pushState({}, "", p);
    dispatchEvent(new PopStateEvent("popstate"));
  }, path);

const screen = (page: Page, name: string) => page.locator(`[data-screen=${name}]`);
const rail = (page: Page) => page.locator("aside nav");

describe("routes", () => {
  it("shows every screen at its address, the fixed store paths above the product page", async () => {
    const { page } = await open({ answers: signedIn });
    await screen(page, "HomeScreen").waitFor();
    for (const [path, name, title] of ROUTES) {
      await go(page, path);
      await screen(page, name).waitFor();
      expect(await screen(page, name).getByRole("heading", { level: 1 }).textContent()).toMatch(
        text(title, true),
      );
    }
    expect(await screen(page, "ProductScreen").count()).toBe(0);
  });

  it("shows the product and the ticket the address names", async () => {
    const { page, callsOf } = await open({ answers: signedIn, path: "/store/p-42" });
    await screen(page, "ProductScreen").locator("[data-product-page]").waitFor();
    expect((await callsOf("api_get_product")).map((c) => c.args)).toEqual([{ productId: "p-42" }]);
    await go(page, "/support/tk-9");
    await screen(page, "TicketScreen").waitFor();
    await expect
      .poll(async () => (await callsOf("api_get_ticket")).map((c) => c.args))
      .toContainEqual({
        ticketId: "tk-9",
      });
  });
});

describe("what the frame shows in place of a screen", () => {
  /** The frame's own panel of that name and title, with the rail and the top bar around it. */
  async function expectPanel(page: Page, name: string, title: string) {
    await screen(page, name).waitFor();
    expect(await screen(page, name).getByRole("heading", { level: 1 }).textContent()).toMatch(text(title));
    await rail(page)
      .getByRole("link", { name: text("صفحه اصلی") })
      .waitFor();
    await page.locator("[data-wallet-balance]").waitFor();
  }

  it("says an address has no screen, with the rail and the top bar kept and a way home", async () => {
    const { page } = await open({ answers: signedIn, path: "/store/p-1/nowhere" });
    await expectPanel(page, "NotFoundScreen", "این صفحه پیدا نشد");
    await page.getByRole("link", { name: text("رفتن به صفحه اصلی") }).click();
    await screen(page, "HomeScreen").waitFor();
  });

  it("keeps the frame when a screen throws while it draws, and draws the next address afresh", async () => {
    const { page } = await open({ answers: signedIn, path: "/library" });
    await screen(page, "LibraryScreen").waitFor();
    // A date that cannot be written: the wallet's history writes one in every row.
    await page.evaluate(() => {
      const own = Object.getOwnPropertyDescriptor(Intl.DateTimeFormat.prototype, "format")!;
      (window as unknown as { __restoreDates: () => void }).__restoreDates = () =>
        Object.defineProperty(Intl.DateTimeFormat.prototype, "format", own);
      Object.defineProperty(Intl.DateTimeFormat.prototype, "format", {
        configurable: true,
        get: () => () => {
          throw new RangeError("no dates today");
        },
      });
    });
    await rail(page)
      .getByRole("link", { name: text("کیف پول") })
      .click();
    await expectPanel(page, "ScreenFault", "نمایش این صفحه ممکن نشد");
    await page.evaluate(() => (window as unknown as { __restoreDates: () => void }).__restoreDates());
    await page.getByRole("link", { name: text("رفتن به صفحه اصلی") }).click();
    await screen(page, "HomeScreen").waitFor();
    expect(await screen(page, "ScreenFault").count()).toBe(0);
  });
});

describe("visually hidden controls", () => {
  it("move nothing but the column when clicked: the frame stays in the window", async () => {
    const { page } = await open({ answers: signedIn, path: "/store/p-witcher" });
    const chip = page.locator("form label").filter({ hasText: text("حاوی اسپویلر") });
    await chip.click();
    expect(await chip.locator("input").isChecked()).toBe(true);
    // Nothing above the column may have scrolled: the rail and the top bar are where they were.
    const moved = await page.evaluate(() =>
      [...document.querySelectorAll("#root *")]
        .filter((el) => el.scrollTop !== 0 && !el.closest("main"))
        .map((el) => el.tagName),
    );
    expect(moved).toEqual([]);
    expect((await page.locator("aside").first().boundingBox())?.y).toBe(0);
  });
});

describe("the frame's own popups", () => {
  const popups = {
    ...signedIn,
    api_get_announcements: { items: [sampleAnnouncement({ id: "p1", title: "اطلاعیه ویژه", popup: true })] },
    api_get_poll_rounds: { items: [samplePollRound({ id: "r-7", status: "open" })] },
    update_check: { available: true, currentVersion: "1.2.0", version: "1.3.0", notes: null, pubDate: null },
  };
  // The open ones: a closed one may still be fading out.
  const titles = async (page: Page) =>
    (await page.locator("[role=dialog][data-state=open] h2").allTextContents()).map((t) =>
      t.replace(/\u200c/g, ""),
    );

  it("come one at a time, each when the one before it has closed", async () => {
    const { page } = await open({ answers: popups, stoppedClock: true });
    const seen: string[] = [];
    for (let turn = 0; turn < 3; turn++) {
      await runUntil(page, async () => (await titles(page)).some((t) => !seen.includes(t)), 10_000);
      // Well past every popup's own wait: still one dialog open.
      await page.clock.runFor(5_000);
      const shown = await titles(page);
      expect(shown).toHaveLength(1);
      seen.push(shown[0]!);
      await page.keyboard.press("Escape");
    }
    expect(seen.sort()).toEqual(["اطلاعیه ویژه", "نسخهی جدید لانچر آماده است", "نظرسنجی فارسیساز"].sort());
    await page.clock.runFor(5_000);
    expect(await titles(page)).toEqual([]);
  });
});

/**
 * Counts, per observer class, the elements an observer of the page still observes: every observed
 * target is kept here until it is unobserved or its observer disconnects.
 */
const OBSERVED = `
  window.__observed = () => {
    const held = [];
    for (const observer of window.__observers) held.push(...observer.__targets);
    return held;
  };
  window.__observers = new Set();
  for (const name of ["IntersectionObserver", "ResizeObserver"]) {
    const Real = window[name];
    window[name] = class extends Real {
      constructor(...args) {
        super(...args);
        this.__targets = new Set();
        window.__observers.add(this);
      }
      observe(target, options) {
        this.__targets.add(target);
        super.observe(target, options);
      }
      unobserve(target) {
        this.__targets.delete(target);
        super.unobserve(target);
      }
      disconnect() {
        window.__observers.delete(this);
        super.disconnect();
      }
    };
  }
`;

describe("marquees", () => {
  it("lets go of the titles and strips of the screens it has left", async () => {
    const { page } = await open({ answers: signedIn, initScript: OBSERVED });
    const animated =
      ".title-marquee, .title-marquee-run, .credits-marquee, .credits-marquee-run, .top-pick-ring, .poster-wall-col, .cat-strip-track, .timeline-dot";
    const held = () =>
      page.evaluate((selector) => {
        const all = (window as unknown as { __observed: () => Element[] }).__observed();
        const watched = all.filter((el) => el.matches(selector));
        return { watched: watched.length, gone: watched.filter((el) => !el.isConnected).length };
      }, animated);
    // Screens that each draw titles of their own. The wait is for the new screen's title: a
    // leaving screen's may still be on the page for the length of its exit.
    const visits = [
      ["/", "HomeScreen"],
      ["/store/search?q=witcher", "SearchScreen"],
      ["/store/timeline", "TimelineScreen"],
      ["/store/p-witcher", "ProductScreen"],
    ];
    for (let round = 0; round < 3; round++) {
      for (const [path, name] of visits) {
        await go(page, path!);
        await screen(page, name!).locator(".title-marquee").first().waitFor();
      }
    }
    // The rescan that lets go runs on the frame after the change that took them away.
    await go(page, "/downloads");
    await screen(page, "DownloadsScreen").waitFor();
    await expect.poll(async () => (await held()).gone).toBe(0);
    expect((await held()).watched).toBeLessThanOrEqual(await page.locator(animated).count());
  });

  it("runs an endless animation only while it is near the screen", async () => {
    const { page } = await open({ answers: signedIn });
    // The home page's timeline teaser lies far below the fold.
    const dot = page.locator("[data-section=timeline] .timeline-item[data-newest] .timeline-dot");
    await dot.waitFor({ state: "attached" });
    const ping = () => dot.evaluate((el) => getComputedStyle(el, "::after").animationPlayState);
    await expect.poll(() => dot.getAttribute("data-still")).toBe("");
    expect(await ping()).toBe("paused");
    await dot.scrollIntoViewIfNeeded();
    await expect.poll(() => dot.getAttribute("data-still")).toBeNull();
    expect(await ping()).toBe("running");
  });
});

describe("navigation rail", () => {
  it("goes where each item points and marks only the matching item", async () => {
    const { page } = await open({ answers: signedIn });
    await screen(page, "HomeScreen").waitFor();
    const items = [
      ["صفحه اصلی", "/", "HomeScreen"],
      ["فروشگاه", "/store", "StoreScreen"],
      ["کتابخانه", "/library", "LibraryScreen"],
      ["علاقهمندیها", "/favorites", "FavoritesScreen"],
      ["کیف پول", "/wallet", "WalletScreen"],
      ["نظرسنجی فارسیساز", "/poll", "PollScreen"],
      ["دانلودها", "/downloads", "DownloadsScreen"],
      ["پشتیبانی", "/support", "SupportScreen"],
      ["تنظیمات", "/settings", "SettingsScreen"],
    ];
    for (const [label, path, name] of items) {
      await rail(page)
        .getByRole("link", { name: text(label!, true) })
        .click();
      await screen(page, name!).waitFor();
      expect(new URL(page.url()).pathname).toBe(path);
      const current = rail(page).locator("[aria-current=page]");
      expect(await current.count()).toBe(1);
      expect(await current.textContent()).toMatch(text(label!));
    }
  });

  it("keeps the store item marked under every store address and the home item only at home", async () => {
    const { page } = await open({ answers: signedIn, path: "/store/p-witcher" });
    await screen(page, "ProductScreen").waitFor();
    expect(await rail(page).locator("[aria-current=page]").textContent()).toMatch(text("فروشگاه"));
    await go(page, "/store/search?q=x");
    await screen(page, "SearchScreen").waitFor();
    expect(await rail(page).locator("[aria-current=page]").textContent()).toMatch(text("فروشگاه"));
  });

  it("glides the active item's marks from the item that had them to the new one", async () => {
    const { page } = await open({ answers: signedIn, stoppedClock: true });
    await runUntil(page, screen(page, "HomeScreen"));
    const top = (locator: ReturnType<typeof rail>) =>
      locator.evaluate((el) => Math.round(el.getBoundingClientRect().top));
    const item = (label: string) => rail(page).getByRole("link", { name: text(label, true) });
    const pill = rail(page).locator("[aria-current=page] .glass");
    const from = await top(item("صفحه اصلی"));
    const to = await top(item("کیف پول"));
    expect(await top(pill)).toBe(from);
    await item("کیف پول").click();
    const path = await positions(page, () => top(pill));
    // Moved into the new item at once, the marks pass between the two items ...
    expect(path.some((y) => y > Math.min(from, to) && y < Math.max(from, to))).toBe(true);
    // ... and rest on the new one once the spring has settled.
    expect(await top(pill)).toBe(to);
  });

  it("links the two pages under the second heading", async () => {
    const { page } = await open({ answers: signedIn });
    await page.getByRole("link", { name: text("شرایط و ضوابط", true) }).click();
    await screen(page, "TermsScreen").waitFor();
    await page.getByRole("link", { name: text("درباره ما", true) }).click();
    await screen(page, "AboutScreen").waitFor();
  });
});

describe("toasts", () => {
  it("close the place of a leaving toast, so that the ones below it glide up", async () => {
    const { page } = await open({ answers: { auth_current_user: null }, stoppedClock: true });
    await runUntil(page, screen(page, "LoginScreen"));
    const submit = page.getByRole("button", { name: text("ورود", true) });
    await submit.click();
    await page.clock.runFor(500);
    await submit.click();
    await page.clock.runFor(1_000);
    const message = "ایمیل و رمز عبور را وارد کنید.";
    const plainMessage = message.replace(/\u200c/g, "");
    const toasts = toastOf(page, message);
    expect(await toasts.count()).toBe(2);
    const top = (n: number) => toasts.nth(n).evaluate((el) => Math.round(el.getBoundingClientRect().top));
    const [first, second] = [await top(0), await top(1)];
    expect(second).toBeGreaterThan(first);
    await toasts.first().getByRole("button").click();
    // While the first one leaves, the second passes between its old place and the first one's ...
    // Each frame is read in one call, and reading stops once the first has gone and the second
    // rests in its place: a busy machine makes every call to the page slow.
    let settled = false;
    const lowest = async () => {
      const [count, y] = await page.evaluate((wanted) => {
        const shown = [...document.querySelectorAll('[role="alert"], [role="status"]')].filter((el) =>
          (el as HTMLElement).innerText.replace(/\u200c/g, "").includes(wanted),
        );
        const last = shown[shown.length - 1];
        return [shown.length, last ? Math.round(last.getBoundingClientRect().top) : Number.NaN];
      }, plainMessage);
      settled = count === 1 && y === first;
      return y;
    };
    const path = await positions(page, lowest, () => settled);
    expect(path.some((y) => y > first && y < second)).toBe(true);
    // ... and ends where the first one was. The leaving toast's fading runs on the browser's own
    // animation timeline, which the page's clock does not drive: its removal is waited for.
    await toasts.nth(1).waitFor({ state: "detached" });
    expect(await top(0)).toBe(first);
  });
});

describe("top bar", () => {
  it("shows the wallet balance and flags unread support answers", async () => {
    const { page } = await open({ answers: { ...signedIn, api_support_unread: { tickets: 2 } } });
    await page.locator("[data-wallet-balance]").getByText("۲۵۰٬۰۰۰").waitFor();
    await page.getByRole("link", { name: text("پشتیبانی — پاسخ جدید") }).waitFor();
    await page.getByRole("link", { name: text("مشاهده کیف پول") }).click();
    await screen(page, "WalletScreen").waitFor();
  });

  it("names the support link plainly without unread answers", async () => {
    const { page } = await open({ answers: signedIn });
    await screen(page, "HomeScreen").waitFor();
    await page
      .locator("header")
      .getByRole("link", { name: text("پشتیبانی", true) })
      .waitFor();
  });

  it("offers the quick search everywhere but on the search page, and searches on Enter", async () => {
    const { page } = await open({ answers: signedIn, path: "/library" });
    const header = page.locator("header");
    const box = header.getByRole("searchbox").or(header.getByLabel(text("جستوجو", true)));
    await box.fill("  witcher 3 ");
    await box.press("Enter");
    await screen(page, "SearchScreen").waitFor();
    expect(page.url()).toMatch(/\/store\/search\?q=witcher%203$/);
    expect(await page.locator("header [role=search]").count()).toBe(0);
  });
});

describe("top bar at the window's default width", () => {
  it("keeps its controls on one line inside it and cuts a Latin name at its end", async () => {
    const { page } = await open({
      answers: {
        ...signedIn,
        api_get_product: sampleProductDetail({
          titleEn: "The Legend of the Seven Peaks of Alborz Remastered",
        }),
      },
      path: "/store/p-witcher",
    });
    await page.locator("[data-product-page]").waitFor();
    await page.locator("main").evaluate((main) => (main.scrollTop = 400));
    const topBar = page.locator("header").first();
    const name = topBar.locator("[data-page-header] bdi");
    await name.waitFor();
    // The name's first letter is shown; room runs out at its end.
    const cut = await name.evaluate((el) => {
      const text = el.firstChild!;
      const start = text.textContent!.search(/[A-Za-z]/);
      const range = document.createRange();
      range.setStart(text, start);
      range.setEnd(text, start + 1);
      const first = range.getBoundingClientRect();
      const box = el.getBoundingClientRect();
      return {
        overflows: el.scrollWidth > el.clientWidth,
        firstShown: first.left >= box.left && first.right <= box.right,
      };
    });
    expect(cut).toEqual({ overflows: true, firstShown: true });
    const bar = (await topBar.boundingBox())!;
    for (const part of [topBar.locator("[data-wallet-balance]"), topBar.getByText(text("نسخه آزمایشی"))]) {
      const box = (await part.boundingBox())!;
      expect(box.y).toBeGreaterThanOrEqual(bar.y);
      expect(box.y + box.height).toBeLessThanOrEqual(bar.y + bar.height);
      // The most lines any of its texts takes.
      const lines = await part.evaluate((el) => {
        let most = 0;
        const walker = document.createTreeWalker(el, NodeFilter.SHOW_TEXT);
        for (let node = walker.nextNode(); node; node = walker.nextNode()) {
          const range = document.createRange();
          range.selectNodeContents(node);
          const tops = [...range.getClientRects()].filter((r) => r.width > 0).map((r) => Math.round(r.top));
          most = Math.max(most, new Set(tops).size);
        }
        return most;
      });
      expect(lines).toBe(1);
    }
  });
});

describe("sign-out", () => {
  it("returns to the sign-in screen at once and asks the core for fresh data after the next sign-in", async () => {
    const { page, callsOf } = await open({ answers: signedIn });
    await page.locator("[data-wallet-balance]").waitFor();
    expect((await callsOf("api_get_wallet")).length).toBe(1);
    await page.getByRole("button", { name: text("خروج از حساب") }).click();
    await page.getByText(text("از حساب خود خارج شدید.")).waitFor();
    await screen(page, "LoginScreen").waitFor();
    expect((await callsOf("auth_logout")).length).toBe(1);

    await page.getByLabel(text("ایمیل"), { exact: true }).fill("maryam@example.com");
    await page.getByLabel(text("رمز عبور")).fill("pw");
    await page.getByRole("button", { name: text("ورود", true) }).click();
    await page.locator("[data-wallet-balance]").waitFor();
    expect((await callsOf("api_get_wallet")).length).toBe(2);
  });

  it("starts the next account at home, not on the screen the last one left", async () => {
    const { page } = await open({ answers: signedIn, path: "/wallet" });
    await screen(page, "WalletScreen").waitFor();
    await page.getByRole("button", { name: text("خروج از حساب") }).click();
    await screen(page, "LoginScreen").waitFor();
    await page.getByLabel(text("ایمیل"), { exact: true }).fill("maryam@example.com");
    await page.getByLabel(text("رمز عبور")).fill("pw");
    await page.getByRole("button", { name: text("ورود", true) }).click();
    await screen(page, "HomeScreen").waitFor();
    expect(new URL(page.url()).pathname).toBe("/");
    expect(await screen(page, "WalletScreen").count()).toBe(0);
  });

  it("signs out even when the core cannot", async () => {
    const { page } = await open({ answers: signedIn });
    await screen(page, "HomeScreen").waitFor();
    await fake.setError(page, "auth_logout", "network error");
    await page.getByRole("button", { name: text("خروج از حساب") }).click();
    await screen(page, "LoginScreen").waitFor();
  });
});

describe("event bridge module", () => {
  it("registers with the core, delivers payloads and unregisters on the page before telling the core", async () => {
    const { page, callsOf } = await open({ answers: signedIn });
    await screen(page, "HomeScreen").waitFor();
    const file = readdirSync(join(distDir, "assets")).find((n) => /^event-[\w-]+\.js$/.test(n));
    // Written as text: the test runner rewrites dynamic imports in functions it compiles.
    const result = await page.evaluate(`(async () => {
      const { listen } = await import("/assets/${file}");
      const bridge = window.__fake;
      const before = bridge.callbackCount();
      const seen = [];
      const unlisten = await listen("download://progress", (m) => seen.push(m.payload));
      bridge.emit("download://progress", { n: 1 });
      await unlisten();
      bridge.emit("download://progress", { n: 2 });
      return { seen, leftover: bridge.callbackCount() - before };
    })()`);
    expect(result).toEqual({ seen: [{ n: 1 }], leftover: 0 });
    const listens = await callsOf("plugin:event|listen");
    const registered = listens.at(-1)!.args;
    expect(registered).toMatchObject({ event: "download://progress", target: { kind: "Any" } });
    expect(typeof registered.handler).toBe("number");
    // The core numbers registrations from 1, the frame's own listeners first.
    expect((await callsOf("plugin:event|unlisten")).at(-1)!.args).toEqual({
      event: "download://progress",
      eventId: listens.length,
    });
  });
});
