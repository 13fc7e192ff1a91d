import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { sampleProduct, sampleUser } from "@mavlet/ui/contract/fixtures";
import { browserSuite, fake, runUntil, text } from "./harness";

const { open } = browserSuite();

const money = (amount: number) => ({ amount, currency: "IRT" });
const product = (i: number, over: Record<string, unknown> = {}) =>
  sampleProduct({
    id: `p-${i}`,
    slug: `s-${i}`,
    gameId: `g-${i}`,
    titleEn: `Game ${i}`,
    genres: [["rpg", "action"], ["puzzle"], ["rpg"]][i % 3],
    badge: null,
    price: money(i % 4 === 0 ? 0 : 40_000 * i),
    releasedAt: `2024-${String((i % 12) + 1).padStart(2, "0")}-01T00:00:00Z`,
    ...over,
  });
const products = Array.from({ length: 12 }, (_, i) => product(i));
const catalog = (items: unknown[]) => ({ items, page: 1, pageSize: 100, total: items.length });
const slide = (i: number, buttons: unknown[] = []) => ({
  id: `h-${i}`,
  title: `اسلاید ${i}`,
  eyebrow: "",
  description: "",
  image: null,
  logo: null,
  color: "#5b3a8c",
  buttons,
});
const slides = (n: number) => ({ items: Array.from({ length: n }, (_, i) => slide(i)) });
const answers = {
  auth_current_user: sampleUser(),
  api_get_catalog: catalog(products),
  api_get_hero_slides: slides(3),
};

// The effects mode is set, not left to the probe, which finds the headless browser's graphics weak.
const effects = (choice: "lite" | "full") => ({
  "mavlet-effects": JSON.stringify({ state: { choice }, version: 0 }),
});
const hero = (page: Page) => page.locator("[data-hero]");
const current = async (page: Page) => Number(await hero(page).getAttribute("data-current"));
const main = (page: Page) => page.locator("main");

describe("hero carousel", () => {
  it("advances every 4.8 s, pauses under the pointer and starts afresh on each slide", async () => {
    const { page } = await open({
      answers,
      stoppedClock: true,
      reducedMotion: false,
      storage: effects("full"),
    });
    await runUntil(page, page.getByRole("button", { name: "اسلاید 3", exact: true }));
    await page.getByRole("button", { name: "اسلاید 3", exact: true }).click();
    await expect.poll(() => current(page)).toBe(2);
    await page.mouse.move(5, 5);
    await page.clock.runFor(4700);
    expect(await current(page)).toBe(2);
    await page.clock.runFor(100);
    await expect.poll(() => current(page)).toBe(0);
    // Two seconds in, the pointer comes over the carousel for two intervals: the slide stays.
    await page.clock.runFor(2000);
    await hero(page).hover();
    await page.clock.runFor(10_000);
    expect(await current(page)).toBe(0);
    await page.mouse.move(5, 5);
    await page.clock.runFor(2700);
    expect(await current(page)).toBe(0);
    await page.clock.runFor(100);
    await expect.poll(() => current(page)).toBe(1);
    // Each click is looked for on the page before the next: a second click that came before the
    // page had drawn the first one's slide would step from the same slide again.
    await page.getByRole("button", { name: text("اسلاید قبلی") }).click();
    await expect.poll(() => current(page)).toBe(0);
    await page.getByRole("button", { name: text("اسلاید بعدی") }).click();
    await expect.poll(() => current(page)).toBe(1);
    await page.getByRole("button", { name: text("اسلاید بعدی") }).click();
    await expect.poll(() => current(page)).toBe(2);
  });

  it.each([
    ["under reduced motion", true, false],
    ["in lite mode", false, true],
  ])("changes only by its controls %s", async (_, reducedMotion, lite) => {
    const { page } = await open({
      answers,
      stoppedClock: true,
      reducedMotion,
      storage: effects(lite ? "lite" : "full"),
    });
    await runUntil(page, page.getByRole("button", { name: "اسلاید 2", exact: true }));
    expect(await page.evaluate(() => document.documentElement.dataset.effects ?? null)).toBe(
      lite ? "lite" : null,
    );
    await page.mouse.move(5, 5);
    await page.clock.runFor(15_000);
    expect(await current(page)).toBe(0);
    expect(await hero(page).locator(".dot-sweep").count()).toBe(reducedMotion ? 0 : 1);
    await page.getByRole("button", { name: "اسلاید 2", exact: true }).click();
    await expect.poll(() => current(page)).toBe(1);
  });

  it("shows one slide without controls and at most eight of nine", async () => {
    const one = await open({ answers: { ...answers, api_get_hero_slides: slides(1) } });
    await hero(one.page).waitFor();
    await one.page.getByText("اسلاید 0").first().waitFor();
    expect(await one.page.getByRole("button", { name: /اسلاید/ }).count()).toBe(0);
    const nine = await open({ answers: { ...answers, api_get_hero_slides: slides(9) } });
    await nine.page.getByRole("button", { name: "اسلاید 8", exact: true }).waitFor();
    expect(await nine.page.locator("[data-slide]").count()).toBe(8);
    expect(await nine.page.getByRole("button", { name: "اسلاید 9", exact: true }).count()).toBe(0);
  });

  it("follows a service address inside only as a path of the app, sends https outside and ignores the rest", async () => {
    const button = (label: string, href: string, ref: unknown = null) => ({
      label,
      variant: "secondary",
      href,
      product: ref,
    });
    const buttons = [
      button("محصول", "https://ignored.example/", {
        id: "p-3",
        slug: "s-3",
        category: "pc",
        canonicalPath: "/x",
      }),
      button("درون", "/store?genre=rpg"),
      button("بیرون", "https://mavlet.example/news"),
      button("میزبان دیگر", "//evil.example/x"),
      button("اسکریپت", "javascript:alert(1)"),
      button("شکسته", "/\t/evil.example"),
    ];
    const { page, callsOf } = await open({
      answers: { ...answers, api_get_hero_slides: { items: [slide(0, buttons)] } },
    });
    await hero(page).waitFor();
    await page.evaluate(() => ((window as unknown as { marker: number }).marker = 1));
    for (const label of ["میزبان دیگر", "اسکریپت", "شکسته"]) {
      const inert = hero(page).getByText(label, { exact: true });
      expect(await inert.evaluate((el) => el.closest("a")?.getAttribute("href") ?? null)).toBeNull();
      await inert.click();
    }
    expect(new URL(page.url()).pathname).toBe("/");
    expect(await callsOf("open_external")).toEqual([]);

    await hero(page).getByRole("link", { name: "بیرون", exact: true }).click();
    await expect
      .poll(async () => (await callsOf("open_external")).map((c) => c.args))
      .toEqual([{ url: "https://mavlet.example/news" }]);
    expect(new URL(page.url()).pathname).toBe("/");

    await hero(page).getByRole("link", { name: "درون", exact: true }).click();
    await page.locator("[data-screen=StoreScreen]").waitFor();
    expect(new URL(page.url()).search).toBe("?genre=rpg");
    // The router moved the page; nothing reloaded it.
    expect(await page.evaluate(() => (window as unknown as { marker?: number }).marker)).toBe(1);
    await page.goBack();
    await hero(page).getByRole("link", { name: "محصول", exact: true }).click();
    await page.locator("[data-screen=ProductScreen]").waitFor();
    expect(new URL(page.url()).pathname).toBe("/store/p-3");
  });
});

describe("home sections", () => {
  it("offers a retry when the products fail, and says when there are none", async () => {
    const { page } = await open({ answers, errors: { api_get_catalog: "network error" } });
    await page.getByText(text("خطا در دریافت اطلاعات")).waitFor();
    // The hero does not depend on the catalogue.
    await hero(page).waitFor();
    await fake.setAnswer(page, "api_get_catalog", catalog([]));
    await page.getByRole("button", { name: text("تلاش مجدد") }).click();
    await page.getByText(text("فروشگاه خالی است")).waitFor();
  });

  it("shows skeletons while the products load, then every section that has something to show", async () => {
    const soon = product(20, { comingSoon: true, titleEn: "Soon" });
    const pre = product(21, { preOrder: true, titleEn: "Pre" });
    const moments = [
      { productId: "p-1", date: "2025-06-01T00:00:00Z", kind: "release", changes: [] },
      { productId: "p-2", date: "2025-05-01T00:00:00Z", kind: "update", changes: [] },
      { productId: "p-5", date: "2025-04-01T00:00:00Z", kind: "update", changes: [] },
    ];
    const { page, callsOf } = await open({
      answers: {
        ...answers,
        api_get_timeline: { moments, products, page: 1, pageSize: 20, total: 10 },
      },
      hold: ["api_get_catalog"],
    });
    await page.locator("[data-skeletons]").waitFor();
    const all = [...products, soon, pre];
    await fake.release(page, "api_get_catalog", catalog(all));
    for (const name of ["newest", "popular", "spotlight", "picker", "wall", "free", "timeline"]) {
      await page.locator(`[data-section=${name}]`).waitFor({ state: "attached" });
    }
    expect((await callsOf("api_get_catalog")).map((c) => c.args.query)).toEqual(
      expect.arrayContaining([{ pageSize: 100 }, { sort: "bestselling", pageSize: 8 }]),
    );
    expect((await callsOf("api_get_timeline"))[0]!.args).toEqual({ query: {} });
    // The spotlight leads with what is coming.
    await expect
      .poll(() => page.locator("[data-section=spotlight] a").first().getAttribute("href"))
      .toBe("/store/p-20");
    const teaser = page.locator("[data-section=timeline]");
    await teaser.getByText(text("۱ انتشار")).waitFor();
    await teaser.getByText(text("۲ بهروزرسانی")).waitFor();
    await teaser.getByText(text("۷ رویداد دیگر در آرشیو کامل")).waitFor();
    // Pre-orders come first among the upcoming entries, before the moments.
    const titles = await teaser.locator("[data-timeline] li .title-marquee").allTextContents();
    expect(titles.slice(0, 3).map((t) => t.replace(/\u200c/g, ""))).toEqual([
      "فارسیساز Pre",
      "فارسیساز Soon",
      "فارسیساز Game 1",
    ]);
    expect(await page.locator("[data-section=popular] a.section-all").getAttribute("href")).toBe(
      "/store?sort=bestselling",
    );
    expect(await page.locator("[data-section=free] a.section-all").getAttribute("href")).toBe(
      "/store?price=free",
    );
  });

  it("hides the wall below five products and the free picks without a free product", async () => {
    const few = products.slice(1, 4);
    const { page } = await open({ answers: { ...answers, api_get_catalog: catalog(few) } });
    await page.locator("[data-section=newest]").waitFor();
    expect(await page.locator("[data-section=wall]").count()).toBe(0);
    expect(await page.locator("[data-section=free]").count()).toBe(0);
  });

  it("opens a genre from a chip without following the row's link", async () => {
    const { page } = await open({ answers });
    const chip = page.locator("[data-section=free] .term-chip").filter({ visible: true }).first();
    await chip.scrollIntoViewIfNeeded();
    const genre = await chip.textContent();
    await chip.click();
    await page.locator("[data-screen=BrowseScreen]").waitFor();
    expect(new URL(page.url()).search).toBe(`?kind=genre&value=${genre}`);
  });
});

describe("settling scroll", () => {
  /** The offset the page settles on for a section: where its layout puts it, less its offset. */
  const sectionTop = (page: Page, name: string) =>
    page.evaluate((n) => {
      const m = document.querySelector("main")!;
      const el = document.querySelector<HTMLElement>(`[data-section=${n}]`)!;
      // Offsets, unlike the box on screen, ignore the transforms of entrances still under way.
      let top = -m.offsetTop;
      for (
        let node: HTMLElement | null = el;
        node && node !== m.offsetParent;
        node = node.offsetParent as HTMLElement
      ) {
        top += node.offsetTop;
      }
      top -= Number(el.dataset.snapOffset ?? 12);
      return Math.min(top, m.scrollHeight - m.clientHeight);
    }, name);
  // Resolves once the page has seen the scroll, so its idle timer is on the test's clock.
  const scrollTo = (page: Page, top: number) =>
    main(page).evaluate(
      (m, t) =>
        new Promise<void>((done) => {
          m.addEventListener("scroll", () => done(), { once: true });
          m.scrollTop = t;
        }),
      top,
    );
  // The user's inputs, without the browser's own scrolling that would follow the real ones.
  const key = (page: Page, name: string) =>
    page.evaluate((k) => dispatchEvent(new KeyboardEvent("keydown", { key: k, bubbles: true })), name);
  const wheel = (page: Page) =>
    main(page).evaluate((m) => m.dispatchEvent(new WheelEvent("wheel", { deltaY: -120, bubbles: true })));
  const press = (page: Page, on: "container" | "content") =>
    main(page).evaluate((m, where) => {
      const target = where === "container" ? m : m.querySelector("[data-section=newest]")!;
      target.dispatchEvent(new PointerEvent("pointerdown", { bubbles: true }));
    }, on);
  const scrollTop = (page: Page) => main(page).evaluate((m) => Math.round(m.scrollTop));

  async function openHome(reducedMotion = true) {
    const opened = await open({ answers, stoppedClock: true, reducedMotion });
    await runUntil(opened.page, opened.page.locator("[data-section=free]"));
    return opened;
  }

  it("settles a keyboard or wheel scroll that stops near a section onto it, gliding there", async () => {
    const { page } = await openHome(false);
    const target = await sectionTop(page, "wall");
    await key(page, "ArrowDown");
    await scrollTo(page, target - 60);
    await page.clock.runFor(200);
    await page.clock.runFor(600);
    expect(await scrollTop(page)).toBe(target);

    const spotlight = await sectionTop(page, "spotlight");
    await wheel(page);
    await scrollTo(page, spotlight + 50);
    await page.clock.runFor(200);
    await page.clock.runFor(600);
    expect(await scrollTop(page)).toBe(spotlight);

    // A press on the scroll bar is the container's own.
    const newest = await sectionTop(page, "newest");
    await press(page, "container");
    await scrollTo(page, newest + 40);
    await page.clock.runFor(200);
    await page.clock.runFor(600);
    expect(await scrollTop(page)).toBe(newest);
  });

  it("leaves alone a scroll made without the user's scrolling input, and one near the end", async () => {
    const { page } = await openHome();
    const target = await sectionTop(page, "free");
    // A restore by the frame: no input at all.
    await scrollTo(page, target - 60);
    await page.clock.runFor(1000);
    expect(await scrollTop(page)).toBe(target - 60);
    // A drag that selects text: the press is on the content, not on the container.
    await press(page, "content");
    await scrollTo(page, target - 50);
    await page.clock.runFor(1000);
    expect(await scrollTop(page)).toBe(target - 50);

    const end = await main(page).evaluate((m) => m.scrollHeight - m.clientHeight);
    await key(page, "End");
    await scrollTo(page, end - 5);
    await page.clock.runFor(1000);
    expect(await scrollTop(page)).toBe(end - 5);
  });

  it("forgets an input older than 1.2 s", async () => {
    const { page } = await openHome();
    const target = await sectionTop(page, "free");
    await key(page, "PageDown");
    await page.clock.runFor(1300);
    await scrollTo(page, target - 60);
    await page.clock.runFor(1000);
    expect(await scrollTop(page)).toBe(target - 60);
  });
});

describe("play picker", () => {
  const picker = (page: Page) => page.locator("[data-picker]");
  const lever = (page: Page) => picker(page).getByRole("button", { name: text("کشیدن اهرم") });
  const shown = (page: Page) => picker(page).locator("[data-result]").getAttribute("data-result");
  const five = Array.from({ length: 5 }, (_, i) => product(i, { genres: ["rpg"] }));

  async function openPicker(items = five) {
    const opened = await open({
      answers: { ...answers, api_get_catalog: catalog(items) },
      stoppedClock: true,
    });
    await runUntil(opened.page, picker(opened.page));
    await picker(opened.page).scrollIntoViewIfNeeded();
    return opened;
  }
  const spin = async (page: Page) => {
    await picker(page).locator("[data-choosing]").waitFor();
    await page.clock.runFor(700);
    await picker(page).locator("[data-choosing]").waitFor({ state: "detached" });
  };

  it("pulls from the keyboard and by a long enough drag, never by a click, and never repeats the last four", async () => {
    const { page } = await openPicker();
    const seen = [await shown(page)];
    await lever(page).click();
    await page.clock.runFor(2000);
    expect(await shown(page)).toBe(seen[0]);

    await lever(page).focus();
    await page.keyboard.press("Enter");
    await spin(page);
    seen.push(await shown(page));

    const box = (await lever(page).boundingBox())!;
    const drag = async (dy: number) => {
      await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
      await page.mouse.down();
      await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2 + dy, { steps: 4 });
      await page.mouse.up();
    };
    await drag(20);
    await page.clock.runFor(2000);
    expect(await shown(page)).toBe(seen.at(-1));
    await drag(45);
    await spin(page);
    seen.push(await shown(page));
    for (let i = 0; i < 2; i++) {
      await lever(page).focus();
      await page.keyboard.press(" ");
      await spin(page);
      seen.push(await shown(page));
    }
    expect(new Set(seen).size).toBe(5);
  });

  it("locks a reel to its value, narrows the candidates and clears the locks", async () => {
    const items = [
      product(1, { price: money(0) }),
      product(2, { price: money(0) }),
      product(3, { price: money(300_000) }),
    ];
    const { page } = await openPicker(items);
    const budget = picker(page).locator("[data-reel=budget]");
    const value = (await budget.locator(".reel-row").textContent())!;
    await budget.getByRole("button", { name: text("قفل کن") }).click();
    expect(await budget.getByRole("button", { name: text("قفل شد") }).getAttribute("title")).toMatch(
      text("برداشتن قفل بودجه"),
    );
    const count = value === "رایگان" ? "۲" : "۱";
    await picker(page)
      .locator("[data-candidates]")
      .getByText(text(`${count} بازی با این ترکیب`))
      .waitFor();
    await page.clock.runFor(700);
    await picker(page)
      .getByRole("button", { name: text("برداشتن همه قفلها") })
      .click();
    await picker(page).locator("[data-candidates]").getByText(text("۳ بازی با این ترکیب")).waitFor();
    await page.clock.runFor(700);
    expect(await budget.getByRole("button", { name: text("قفل کن") }).getAttribute("aria-pressed")).toBe(
      "false",
    );
  });

  it("lands the like reel on the dash when every product is of one game", async () => {
    const { page } = await openPicker(five.map((p) => ({ ...p, gameId: "g-one" })));
    const like = picker(page).locator("[data-reel=like]");
    expect(await like.locator(".reel-row").textContent()).toBe("—");
    const lock = like.getByRole("button", { name: text("قفل کن") });
    expect(await lock.isDisabled()).toBe(true);
    expect(await lock.getAttribute("title")).toMatch(text("چیزی برای قفل کردن نیست"));
  });

  it("takes a liked game from the chooser and offers games like it", async () => {
    const items = [
      product(1, { titleEn: "Alpha Quest", genres: ["rpg"] }),
      product(2, { titleEn: "Beta", genres: ["rpg"] }),
      product(3, { titleEn: "Gamma", genres: ["puzzle"], tags: [] }),
    ];
    const { page } = await openPicker(items.map((p) => ({ ...p, tags: [] })));
    await picker(page)
      .getByRole("button", { name: text("شبیه به") })
      .click();
    const chooser = page.getByRole("dialog", { name: text("بگو چی بازی کردی") });
    await chooser.getByLabel(text("چی بازی کردی؟")).fill("alp");
    expect(await chooser.locator("li").count()).toBe(1);
    await chooser.getByText(text("۱ شبیه")).waitFor();
    await chooser.getByLabel(text("چی بازی کردی؟")).fill("zzz");
    await chooser.getByText(text("بازیای پیدا نشد.")).waitFor();
    await chooser.getByLabel(text("چی بازی کردی؟")).fill("");
    await chooser.getByRole("button", { name: /Alpha Quest/ }).click();
    await picker(page).locator("[data-candidates]").getByText(text("۱ بازی شبیه Alpha Quest")).waitFor();
    await page.clock.runFor(700);
    expect(await picker(page).locator("[data-reel=like] .reel-row").textContent()).toBe("Alpha Quest");
  });
});
