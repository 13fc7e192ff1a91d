import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { sampleProduct, sampleUser } from "@mavlet/ui/contract/fixtures";
import { browserSuite, fake, runUntil, text } from "./harness";

const { open } = browserSuite();

const product = (i: number, over: Record<string, unknown> = {}) =>
  sampleProduct({ id: `p-${i}`, slug: `s-${i}`, gameId: `g-${i}`, titleEn: `Game ${i}`, ...over });
const pageOf = (items: unknown[], page: number, pageSize: number, total: number) => ({
  items,
  page,
  pageSize,
  total,
});
const facet = (slug: string, label: string, productCount = 3) => ({
  value: slug,
  label,
  slug,
  color: "",
  productCount,
});
const facets = {
  genres: [facet("rpg", "نقش‌آفرینی"), facet("action", "اکشن")],
  tags: [facet("dub", "دوبله")],
  platforms: [facet("pc", "پی‌سی")],
};
const signedIn = { auth_current_user: sampleUser(), api_get_catalog_facets: facets };

const url = (page: Page) => new URL(page.url());
const cards = (page: Page) => page.locator("[data-product-card]");
const catalogCalls = async (calls: () => Promise<Array<{ cmd: string; args: Record<string, unknown> }>>) =>
  (await calls())
    .filter((c) => c.cmd === "api_get_catalog")
    .map((c) => c.args.query as Record<string, unknown>);
const historyLength = (page: Page) => page.evaluate(() => history.length);

describe("store", () => {
  it("reads its filters from the address, marks the chosen chips and toggles them by link", async () => {
    const { page, calls } = await open({
      answers: signedIn,
      path: "/store?genre=rpg&sort=bestselling&page=3",
    });
    await cards(page).first().waitFor();
    expect(await catalogCalls(calls)).toContainEqual({
      genre: ["rpg"],
      tag: [],
      platform: [],
      sort: "bestselling",
      page: 1,
      pageSize: 20,
    });
    const rpg = page.getByRole("link", { name: text("نقشآفرینی") });
    expect(await rpg.getAttribute("aria-current")).toBe("true");
    expect(await rpg.getAttribute("title")).toMatch(text("حذف «نقشآفرینی»"));
    expect(await page.getByRole("heading", { level: 1 }).textContent()).toMatch(
      text("فارسیسازهای نقشآفرینی"),
    );
    await page.locator("[data-clear-filters]").getByText("۱").waitFor();

    // Each step waits until the screen shows the new state, as a user would before the next click:
    // links made before the screen caught up would still carry the old one.
    const heading = page.getByRole("heading", { level: 1 });
    const step = async (act: () => Promise<void>, search: string, shown: string) => {
      await act();
      await expect.poll(() => url(page).search).toBe(search);
      await heading.filter({ hasText: text(shown, true) }).waitFor();
    };
    await step(
      () => page.getByRole("link", { name: text("اکشن") }).click(),
      "?genre=rpg&genre=action&sort=bestselling",
      "فارسیسازهای نقشآفرینی، اکشن",
    );
    await step(
      () => page.getByRole("link", { name: text("نقشآفرینی") }).click(),
      "?genre=action&sort=bestselling",
      "فارسیسازهای اکشن",
    );
    await step(
      () => page.getByRole("link", { name: text("رایگان", true) }).click(),
      "?genre=action&price=free&sort=bestselling",
      "فارسیسازهای اکشن · رایگان",
    );
    await page.locator("#store-sort").selectOption("price-asc");
    await expect.poll(() => url(page).search).toBe("?genre=action&price=free&sort=price-asc");
    await page.locator("[data-clear-filters]").click();
    await expect.poll(() => url(page).pathname + url(page).search).toBe("/store");
    // The address changes first; the router draws the screen for it in a transition after.
    await heading.filter({ hasText: text("تمامی محصولات", true) }).waitFor();
  });

  it("writes the search box into the address 300 ms after the last keystroke, replacing the entry", async () => {
    const { page, calls } = await open({ answers: signedIn, path: "/store?tag=dub", stoppedClock: true });
    await runUntil(page, cards(page).first());
    const before = await historyLength(page);
    await page.locator("#store-q").pressSequentially("wit");
    await page.clock.runFor(299);
    expect(url(page).search).toBe("?tag=dub");
    await page.locator("#store-q").press("c");
    await page.clock.runFor(299);
    expect(url(page).search).toBe("?tag=dub");
    await page.clock.runFor(1);
    await expect.poll(() => url(page).search).toBe("?q=witc&tag=dub");
    expect(await historyLength(page)).toBe(before);
    await page.clock.runFor(100);
    await expect
      .poll(async () => (await catalogCalls(calls)).some((q) => q.search === "witc" && q.page === 1))
      .toBe(true);
  });

  it.each([
    ["the store's box", "/store", "#store-q"],
    ["the search page's box", "/store/search", "#search-q"],
  ])("%s keeps a trailing space through its write into the address", async (_name, path, box) => {
    const { page } = await open({ answers: signedIn, path, stoppedClock: true });
    await runUntil(page, page.locator(box));
    await page.locator(box).pressSequentially("god ");
    await page.clock.runFor(300);
    await expect.poll(() => new URLSearchParams(url(page).search).get("q")).toBe("god");
    await page.clock.runFor(50);
    expect(await page.locator(box).inputValue()).toBe("god ");
    await page.locator(box).pressSequentially("of");
    await page.clock.runFor(300);
    await expect.poll(() => new URLSearchParams(url(page).search).get("q")).toBe("god of");
    expect(await page.locator(box).inputValue()).toBe("god of");
  });

  it("loads the next 20 as the end of the list comes near, and keeps the old list dimmed while a filter loads", async () => {
    const all = Array.from({ length: 45 }, (_, i) => product(i));
    const { page, calls } = await open({
      answers: signedIn,
      path: "/store",
      cases: {
        api_get_catalog: [1, 2, 3].map((n) => ({
          args: { query: { page: n, pageSize: 20 } },
          value: pageOf(all.slice((n - 1) * 20, n * 20), n, 20, 45),
        })),
      },
    });
    await cards(page).nth(19).waitFor();
    expect(await cards(page).count()).toBe(20);
    await page.locator("[data-more]").scrollIntoViewIfNeeded();
    await cards(page).nth(39).waitFor();
    await page.locator("[data-more]").scrollIntoViewIfNeeded();
    await cards(page).nth(44).waitFor();
    expect(await page.locator("[data-more] button").count()).toBe(0);
    expect((await catalogCalls(calls)).map((q) => q.page)).toEqual([1, 2, 3]);

    await fake.hold(page, "api_get_catalog");
    await page.getByRole("link", { name: text("اکشن") }).click();
    await page.locator("[aria-busy=true]").waitFor();
    await page.getByText(text("در حال جستوجو…")).waitFor();
    expect(await cards(page).count()).toBe(45);
    await fake.release(page, "api_get_catalog", pageOf([product(99)], 1, 20, 1));
    await expect.poll(() => cards(page).count()).toBe(1);
    await page.getByText(text("۱ نتیجه")).waitFor();
  });

  it("offers a retry after a failed load and a way out of an empty result", async () => {
    const { page } = await open({
      answers: signedIn,
      errors: { api_get_catalog: "upstream error: catalog failed: 500 Internal Server Error" },
      path: "/store?genre=rpg",
    });
    await page.getByText(text("خطا در دریافت اطلاعات")).waitFor();
    await fake.setAnswer(page, "api_get_catalog", pageOf([], 1, 20, 0));
    await page.getByRole("button", { name: text("تلاش مجدد") }).click();
    await page.getByText(text("فارسیسازی با این مشخصات پیدا نشد")).waitFor();
    await page
      .locator("main")
      .getByRole("link", { name: text("حذف فیلترها", true) })
      .click();
    await expect.poll(() => url(page).search).toBe("");
  });
});

describe("store columns", () => {
  it("puts the bundles beside the results on a wide window only", async () => {
    const { page } = await open({ answers: signedIn, path: "/store" });
    await cards(page).first().waitFor();
    const rail = page.locator("[data-collections-rail]");
    await rail.waitFor({ state: "attached" });
    expect(await rail.isVisible()).toBe(false);
    await page.setViewportSize({ width: 1920, height: 1000 });
    await rail.locator("[data-collection]").first().waitFor();
    const [results, bundles] = await Promise.all([
      page.locator("[data-product-card]").first().boundingBox(),
      rail.boundingBox(),
    ]);
    // Right to left: the bundles are the far column, on the left of the results.
    expect(bundles!.x + bundles!.width).toBeLessThanOrEqual(results!.x);
  });
});

describe("browse", () => {
  it.each([
    ["platform", "pc", { category: "pc" }, "پلتفرم: پیسی"],
    ["genre", "rpg", { genre: "rpg" }, "ژانر: نقشآفرینی"],
    ["tag", "dub", { tag: "dub" }, "برچسب: دوبله"],
    ["nonsense", "x y", { tag: "x y" }, "برچسب: x y"],
  ])("by %s asks for one term and names it", async (kind, value, query, heading) => {
    const { page, callsOf } = await open({
      answers: signedIn,
      path: `/store/browse?kind=${kind}&value=${encodeURIComponent(value)}`,
    });
    await cards(page).first().waitFor();
    expect((await callsOf("api_get_catalog")).map((c) => c.args.query)).toContainEqual({
      ...query,
      pageSize: 100,
    });
    expect(await page.getByRole("heading", { level: 1 }).textContent()).toMatch(text(heading, true));
    await page
      .getByText(text("همهی محصولات این"))
      .getByText(/— ۱ مورد/)
      .waitFor();
  });
});

describe("search page", () => {
  it("asks 24 at a time and loads more only when asked", async () => {
    const all = Array.from({ length: 30 }, (_, i) => product(i));
    const { page, callsOf } = await open({
      answers: signedIn,
      path: "/store/search?q=game",
      cases: {
        api_get_catalog: [1, 2].map((n) => ({
          args: { query: { search: "game", page: n, pageSize: 24 } },
          value: pageOf(all.slice((n - 1) * 24, n * 24), n, 24, 30),
        })),
      },
    });
    await cards(page).nth(23).waitFor();
    await page.getByText(text("۳۰ فارسیساز با این عبارت پیدا شد")).waitFor();
    await page.locator("main").evaluate((m) => m.scrollTo(0, m.scrollHeight));
    const more = page.getByRole("button", { name: text("بارگذاری نتایج بیشتر (۲۴ از ۳۰)") });
    await more.waitFor();
    expect((await callsOf("api_get_catalog")).length).toBe(1);
    await more.click();
    await cards(page).nth(29).waitFor();
    expect(await more.count()).toBe(0);
    // Cards name the bare game, not the pack.
    await page.getByRole("link", { name: text("Game 0", true) }).waitFor();
  });

  it("asks nothing without a term and writes a typed term into the address", async () => {
    const { page, callsOf } = await open({ answers: signedIn, path: "/store/search" });
    await page.getByText(text("عبارتی وارد نشده است")).waitFor();
    expect(await callsOf("api_get_catalog")).toEqual([]);
    // The page's own box is the search here: the top bar leaves its quick search out.
    expect(await page.locator("[data-quick-search]").count()).toBe(0);
    await page.getByLabel(text("جستوجوی فارسیساز")).fill(" the witcher ");
    await expect.poll(() => url(page).search).toBe("?q=the+witcher");
    await cards(page).first().waitFor();
    await page.getByRole("button", { name: text("پاک کردن جستوجو") }).click();
    await expect.poll(() => url(page).search).toBe("");
    await page.getByText(text("عبارتی وارد نشده است")).waitFor();
  });
});

describe("timeline", () => {
  const moments = [
    { productId: "p-1", date: "2025-06-10T18:00:00Z", kind: "release", changes: ["انتشار نخست"] },
    { productId: "p-gone", date: "2025-06-01T18:00:00Z", kind: "update", changes: [] },
    { productId: "p-2", date: "2025-05-01T18:00:00Z", kind: "update", changes: ["ترجمهٔ افزونه"] },
  ];
  const timeline = {
    moments,
    products: [product(1), product(2)],
    page: 1,
    pageSize: 40,
    total: 3,
  };

  it("sends the kind as chosen, 'all' included, and drops a moment whose product is missing", async () => {
    const { page, callsOf } = await open({
      answers: { ...signedIn, api_get_timeline: timeline },
      path: "/store/timeline",
    });
    await page.locator("[data-timeline] li").first().waitFor();
    expect((await callsOf("api_get_timeline"))[0]!.args).toEqual({
      query: { kind: "all", page: 1, pageSize: 40 },
    });
    expect(await page.locator("[data-timeline] li").count()).toBe(2);
    expect(await page.locator("[data-timeline] li").first().getAttribute("data-newest")).toBe("");
    expect(await page.locator("[data-timeline] a").first().getAttribute("title")).toBe("انتشار نخست");
    await page.getByText(text("رویداد ثبتشده")).waitFor();
    await page.getByText(text("آخرین رویداد:")).waitFor();
    await page.getByRole("button", { name: text("بهروزرسانیها", true) }).click();
    await expect
      .poll(async () => (await callsOf("api_get_timeline")).at(-1)!.args)
      .toEqual({ query: { kind: "update", page: 1, pageSize: 40 } });
    await page.getByText(text("رویداد در این نما")).waitFor();
  });

  it("shows its empty and failed states", async () => {
    const empty = await open({
      answers: { ...signedIn, api_get_timeline: { ...timeline, moments: [], products: [], total: 0 } },
      path: "/store/timeline",
    });
    await empty.page.getByText(text("رویدادی ثبت نشده است")).waitFor();
    const failed = await open({
      answers: signedIn,
      errors: { api_get_timeline: "network error" },
      path: "/store/timeline",
    });
    await failed.page.getByText(text("دریافت رویدادها ناموفق بود")).waitFor();
  });
});

describe("quick search", () => {
  const ten = Array.from({ length: 10 }, (_, i) => product(i));
  const answers = { ...signedIn, api_get_catalog: pageOf(ten, 1, 10, 37) };
  const box = (page: Page) => page.getByRole("combobox", { name: text("جستوجو", true) });
  const options = (page: Page) => page.getByRole("option");
  const active = (page: Page) =>
    page.evaluate(() => {
      const id = document.querySelector("[role=combobox]")?.getAttribute("aria-activedescendant");
      return id ? [...document.querySelectorAll("[role=option]")].indexOf(document.getElementById(id)!) : -1;
    });

  it("waits 250 ms after the last keystroke and asks for ten", async () => {
    const { page, callsOf } = await open({ answers, path: "/library", stoppedClock: true });
    await runUntil(page, box(page));
    await box(page).pressSequentially("wi");
    await page.clock.runFor(249);
    expect(await callsOf("api_get_catalog")).toEqual([]);
    await page.locator("[data-quick-panel] .skeleton").first().waitFor();
    await page.clock.runFor(1);
    await page.clock.runFor(50);
    await expect.poll(async () => (await callsOf("api_get_catalog")).length).toBe(1);
    expect((await callsOf("api_get_catalog"))[0]!.args).toEqual({ query: { search: "wi", pageSize: 10 } });
    await runUntil(page, options(page).nth(9));
    await page.getByText(text("مشاهده همه نتایج (۳۷)")).waitFor();
  });

  it("moves through the results with the arrows, wrapping through no choice, and opens the chosen one", async () => {
    const { page } = await open({ answers, path: "/library" });
    await box(page).fill("game");
    await expect.poll(() => options(page).count()).toBe(10);
    expect(await active(page)).toBe(-1);
    await box(page).press("ArrowUp");
    expect(await active(page)).toBe(9);
    await box(page).press("ArrowDown");
    expect(await active(page)).toBe(-1);
    await box(page).press("ArrowDown");
    await box(page).press("ArrowDown");
    expect(await active(page)).toBe(1);
    // A new term starts with no choice.
    await box(page).press("s");
    await expect.poll(() => active(page)).toBe(-1);
    await expect.poll(() => options(page).count()).toBe(10);
    await box(page).press("ArrowDown");
    await box(page).press("Enter");
    await page.locator("[data-screen=ProductScreen]").waitFor();
    expect(url(page).pathname).toBe("/store/p-0");
    expect(await box(page).inputValue()).toBe("");
    expect(await page.locator("[data-quick-panel]").count()).toBe(0);
  });

  it("does nothing on Enter with a blank box, says when nothing is found, and clears on Escape or a press outside", async () => {
    const { page } = await open({
      answers: { ...answers, api_get_catalog: pageOf([], 1, 10, 0) },
      path: "/library",
    });
    await box(page).fill("   ");
    await box(page).press("Enter");
    expect(url(page).pathname).toBe("/library");
    await box(page).fill("zzz");
    await page.getByText(text("نتیجهای یافت نشد")).waitFor();
    await box(page).press("Escape");
    expect(await box(page).inputValue()).toBe("");
    expect(await page.locator("[data-quick-panel]").count()).toBe(0);
    await box(page).fill("zzz");
    await page.locator("[data-quick-panel]").waitFor();
    await page.locator("main").click({ position: { x: 400, y: 400 } });
    expect(await box(page).inputValue()).toBe("");
    expect(await page.locator("[data-quick-panel]").count()).toBe(0);
  });
});
