import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { sampleProduct, sampleUser } from "@mavlet/ui/contract/fixtures";
import { browserSuite, runUntil, text, toastOf } from "./harness";

const { open } = browserSuite();

const money = (amount: number) => ({ amount, currency: "IRT" });
const products = [
  sampleProduct({ id: "p-plain", titleEn: "Plain Game", badge: null }),
  sampleProduct({ id: "p-draft", titleEn: "Draft Game", published: false, badge: "bestseller" }),
  sampleProduct({ id: "p-soon", titleEn: "Soon Game", comingSoon: true, badge: null }),
  sampleProduct({
    id: "p-support",
    titleEn: "Support Game",
    badge: null,
    supporterRelease: true,
    supporterPrice: money(90000),
  }),
  sampleProduct({
    id: "p-free",
    titleEn: "Free Game",
    price: money(0),
    regularPrice: money(0),
    category: "ps5",
    categoryLabel: "",
  }),
];
const answers = {
  auth_current_user: sampleUser(),
  api_get_catalog: { items: products, page: 1, pageSize: 20, total: products.length },
};

const card = (page: Page, id: string) => page.locator(`[data-product-card="${id}"]`);

describe("product cards", () => {
  it("name each card's cart button by what it would do and keep its clicks off the card's link", async () => {
    const { page } = await open({ answers, path: "/store/browse?kind=genre&value=rpg" });
    await card(page, "p-plain").waitFor();
    const names: Array<[string, string]> = [
      ["p-plain", "افزودن به سبد خرید"],
      ["p-draft", "پیشنمایش — این محصول هنوز منتشر نشده است"],
      ["p-soon", "این محصول بهزودی منتشر میشود"],
      ["p-support", "حمایت — افزودن نسخهی حمایتی به سبد خرید"],
    ];
    for (const [id, name] of names) {
      await card(page, id)
        .getByRole("button", { name: text(name, true) })
        .waitFor();
    }
    await card(page, "p-plain")
      .getByRole("button", { name: text("افزودن به سبد خرید") })
      .click();
    await toastOf(page, "به سبد خرید افزوده شد.").waitFor();
    await card(page, "p-support")
      .getByRole("button", { name: text("حمایت") })
      .click();
    await toastOf(page, "نسخهی حمایتی به سبد خرید افزوده شد.").waitFor();
    expect(new URL(page.url()).pathname).toBe("/store/browse");
  });

  it.each([
    ["p-draft", "پیشنمایش ادمین: این محصول هنوز منتشر نشده و قابل خرید نیست."],
    ["p-soon", "این محصول هنوز منتشر نشده است؛ بهزودی در دسترس قرار میگیرد."],
  ])("explains why %s cannot go into the cart", async (id, message) => {
    const { page } = await open({ answers, path: "/store/browse?kind=genre&value=rpg" });
    await card(page, id).getByRole("button").last().click();
    await toastOf(page, message).waitFor();
    expect(await toastOf(page, "به سبد خرید افزوده شد.").count()).toBe(0);
  });

  it("shows the unpublished pill over a sales badge, and the price unless the product is coming soon", async () => {
    const { page } = await open({ answers, path: "/store/browse?kind=genre&value=rpg" });
    await card(page, "p-plain").waitFor();
    expect(await card(page, "p-draft").textContent()).toMatch(text("پیشنمایش"));
    expect(await card(page, "p-draft").textContent()).not.toMatch(text("پرفروش"));
    expect(await card(page, "p-soon").locator("[data-price]").count()).toBe(0);
    await expect
      .poll(() => card(page, "p-plain").locator("[data-price]").textContent())
      .toMatch(/۱۵۰٬۰۰۰ تومان.*۲۰۰٬۰۰۰ تومان/);
    expect(await card(page, "p-free").locator("[data-price]").textContent()).toBe("رایگان");
  });

  it("strikes the regular price through only when it is higher, while the price counts up and after", async () => {
    const items = [
      sampleProduct({
        id: "p-full",
        titleEn: "Full Price",
        price: money(150000),
        regularPrice: money(150000),
      }),
      sampleProduct({
        id: "p-off",
        titleEn: "Marked Down",
        price: money(90000),
        regularPrice: money(120000),
      }),
    ];
    const { page } = await open({
      answers: { ...answers, api_get_catalog: { items, page: 1, pageSize: 20, total: 2 } },
      path: "/store/browse?kind=genre&value=rpg",
      reducedMotion: false,
      stoppedClock: true,
    });
    const price = (id: string) => card(page, id).locator("[data-price]");
    await runUntil(page, price("p-full"));
    // The count starts at 40% of the price.
    expect(await price("p-full").textContent()).toBe("۶۰٬۰۰۰ تومان");
    const struck: string[] = [];
    for (let ran = 0; ran < 1_600; ran += 100) {
      if ((await price("p-full").locator("s").count()) > 0) struck.push(`${ran} ms`);
      await page.clock.runFor(100);
    }
    expect(struck).toEqual([]);
    expect(await price("p-full").textContent()).toBe("۱۵۰٬۰۰۰ تومان");
    expect(await price("p-off").locator("s").textContent()).toBe("۱۲۰٬۰۰۰ تومان");
  });

  it("opens the product from the card and the platform's products from its chip", async () => {
    const { page } = await open({ answers, path: "/store/browse?kind=genre&value=rpg" });
    await card(page, "p-free").getByTitle(text("مشاهده محصولات پلتفرم «کنسول»")).click();
    await expect.poll(() => new URL(page.url()).search).toBe("?kind=platform&value=ps5");
    await card(page, "p-plain")
      .getByRole("link", { name: text("فارسیساز Plain Game") })
      .click();
    await page.locator("[data-screen=ProductScreen]").waitFor();
    expect(new URL(page.url()).pathname).toBe("/store/p-plain");
  });

  it("labels the store's poster cards with their platform", async () => {
    const { page } = await open({ answers, path: "/store" });
    await card(page, "p-free").getByTitle(text("پلتفرم: کنسول")).waitFor();
    await card(page, "p-plain").getByTitle(text("پلتفرم: کامپیوتر")).waitFor();
    // The pointer reaches the titled pill, not the card's link over the picture, so its tooltip shows.
    const reached = await card(page, "p-plain")
      .getByTitle(text("پلتفرم: کامپیوتر"))
      .evaluate((pill) => {
        const box = pill.getBoundingClientRect();
        const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
        return hit !== null && pill.contains(hit);
      });
    expect(reached).toBe(true);
  });

  // Every pill that lies over a picture, on each screen that puts one there.
  it.each([
    ["a catalogue card", "/store/browse?kind=genre&value=rpg", '[data-product-card="p-draft"] .badge'],
    ["a store poster card", "/store", '[data-product-card="p-draft"] .badge'],
    ["the product page's cover", "/store/p-witcher", "[data-product-page] [data-cover] .badge"],
    ["a library tile", "/library", "[data-library-tile] .badge"],
  ])("lays the black veil under the pills over %s", async (_name, path, selector) => {
    const { page } = await open({ answers, path });
    const pills = page.locator(selector);
    await pills.first().waitFor({ state: "attached" });
    const veils = await pills.evaluateAll((els) => els.map((el) => getComputedStyle(el).backgroundColor));
    expect(veils.length).toBeGreaterThan(0);
    expect(new Set(veils)).toEqual(new Set(["rgba(0, 0, 0, 0.6)"]));
  });
});

describe("category ribbon", () => {
  const term = (i: number) => ({
    value: `v${i}`,
    label: i === 0 ? "جهان‌باز" : `برچسب ${i}`,
    slug: i === 0 ? "" : `t-${i}`,
    color: "",
    productCount: 1,
  });
  const facets = (n: number) => ({
    genres: [term(0)],
    tags: Array.from({ length: n - 1 }, (_, i) => term(i + 1)),
    platforms: [],
  });

  it("stands nine terms still in one row and links each tile to its browse page", async () => {
    const { page } = await open({ answers: { ...answers, api_get_catalog_facets: facets(9) } });
    const strips = page.locator(".cat-strip");
    await strips.first().waitFor();
    expect(await strips.count()).toBe(1);
    expect(await strips.first().getAttribute("data-static")).toBe("");
    expect(await page.locator(".cat-strip-dupe").count()).toBe(0);
    const tile = page.getByRole("link", { name: text("جهانباز") });
    expect(await tile.getAttribute("title")).toMatch(text("ژانر: جهانباز"));
    // A genre whose label kept its joiner still finds the genre's own icon.
    expect(await tile.locator("use").getAttribute("href")).toBe("#mvt-cat-open-world");
    await tile.click();
    await expect.poll(() => new URL(page.url()).search).toBe("?kind=genre&value=v0");
  });

  it("draws each term as an 8rem tile: a 2.5rem icon over a centred label of two lines", async () => {
    const { page } = await open({ answers: { ...answers, api_get_catalog_facets: facets(9) } });
    const tile = page.getByRole("link", { name: text("جهانباز") });
    await tile.waitFor();
    const shape = await tile.evaluate((el) => {
      const box = (e: Element) => e.getBoundingClientRect();
      const icon = el.querySelector("svg")!;
      const label = el.querySelector("span")!;
      return {
        width: box(el).width,
        icon: [box(icon).width, box(icon).height],
        iconAboveLabel: box(icon).bottom <= box(label).top,
        labelHeight: Math.round(box(label).height * 10) / 10,
        labelAlign: getComputedStyle(label).textAlign,
        labelLines: getComputedStyle(label).webkitLineClamp,
      };
    });
    expect(shape).toEqual({
      width: 128,
      icon: [40, 40],
      iconAboveLabel: true,
      labelHeight: 33.6,
      labelAlign: "center",
      labelLines: "2",
    });
  });

  it("runs twenty terms in two rows of ten, the second the other way, each twice over", async () => {
    const { page } = await open({ answers: { ...answers, api_get_catalog_facets: facets(20) } });
    const strips = page.locator(".cat-strip");
    await strips.first().waitFor();
    expect(await strips.count()).toBe(2);
    for (const i of [0, 1]) {
      const strip = strips.nth(i);
      expect(await strip.getAttribute("data-static")).toBeNull();
      expect(await strip.locator(".cat-strip-run:not(.cat-strip-dupe) a").count()).toBe(10);
      expect(await strip.locator(".cat-strip-dupe[aria-hidden=true] a[tabindex='-1']").count()).toBe(10);
    }
    expect(await strips.nth(1).getAttribute("data-reverse")).toBe("");
    // Every icon a tile refers to is a symbol of the one sprite.
    const missing = await page.evaluate(() =>
      [...document.querySelectorAll(".cat-tile use")]
        .map((u) => u.getAttribute("href")!)
        .filter((href) => !document.querySelector(`symbol${href}`)),
    );
    expect(missing).toEqual([]);
  });
});
