import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { sampleImage, sampleProduct, sampleProductDetail, sampleUser } from "@mavlet/ui/contract/fixtures";
import { browserSuite, fake, text, toastOf } from "./harness";

const { open } = browserSuite();

const money = (amount: number) => ({ amount, currency: "IRT" });
const ID = "p-witcher";
const entitlement = (over: Record<string, unknown> = {}) => ({
  productId: ID,
  owned: false,
  purchasedAt: null,
  installable: false,
  installBlockedReason: null,
  freeInstall: false,
  ...over,
});
const base = (product: Record<string, unknown>, over: Record<string, unknown> = {}) => ({
  auth_current_user: sampleUser(),
  api_get_product: sampleProductDetail(product),
  api_get_entitlement: entitlement(),
  ...over,
});
const path = `/store/${ID}`;
const screen = (page: Page) => page.locator("[data-product-page]");
const panel = (page: Page) => page.locator("[data-purchase=panel]");
const installBlock = (page: Page) => page.locator("[data-install-panel]");
const button = (scope: Page | ReturnType<Page["locator"]>, name: string, exact = true) =>
  scope.getByRole("button", { name: text(name, exact) });

describe("the price block", () => {
  it.each([
    [90_000, 120_000, "۲۵٪ تخفیف"],
    [100_000, 300_000, "۶۷٪ تخفیف"],
  ])("shows %i against %i as %s", async (price, regular, chip) => {
    const answers = base({ price: money(price), regularPrice: money(regular) });
    const { page } = await open({ answers, path });
    await panel(page).getByText(chip).waitFor();
  });

  it("claims a free product and takes the user to the library", async () => {
    const answers = base({ price: money(0), regularPrice: money(0) });
    const { page, callsOf } = await open({ answers, path });
    await button(panel(page), "دریافت رایگان").click();
    await toastOf(page, "به کتابخانهی شما اضافه شد.").waitFor();
    await page.locator("[data-screen=LibraryScreen]").waitFor();
    expect((await callsOf("api_claim_free")).map((c) => c.args)).toEqual([{ productId: ID }]);
  });

  it("lands in the library without a message when the product is already owned", async () => {
    const answers = base({ price: money(0), regularPrice: money(0) });
    const errors = { api_claim_free: { code: "ALREADY_OWNED", message: "قبلاً دریافت کردهاید." } };
    const { page, callsOf } = await open({ answers, errors, path });
    await button(panel(page), "دریافت رایگان").click();
    await page.locator("[data-screen=LibraryScreen]").waitFor();
    expect(await page.getByRole("alert").count()).toBe(0);
    // The library is read again rather than taken from the cache.
    expect((await callsOf("api_get_library")).length).toBeGreaterThan(0);
  });

  it.each([
    [{ code: "FORBIDDEN", message: "این محصول برای شما نیست." }, "این محصول برای شما نیست."],
    ["network error", "دریافت محصول ناموفق بود."],
  ])("shows a refused claim (%j) and stays", async (error, shown) => {
    const answers = base({ price: money(0), regularPrice: money(0) });
    const { page } = await open({ answers, errors: { api_claim_free: error }, path });
    await button(panel(page), "دریافت رایگان").click();
    await toastOf(page, shown).waitFor();
    expect(new URL(page.url()).pathname).toBe(path);
  });

  it("sends an owned free product to the library", async () => {
    const answers = base(
      { price: money(0), regularPrice: money(0) },
      { api_get_entitlement: entitlement({ owned: true }) },
    );
    const { page } = await open({ answers, path });
    await panel(page)
      .getByRole("link", { name: text("مشاهده در کتابخانه") })
      .click();
    await page.locator("[data-screen=LibraryScreen]").waitFor();
    await page.goBack();
    await screen(page).getByText(text("خریداریشده — در کتابخانه شما")).waitFor();
  });

  it.each([
    [{ published: false }, "پیشنمایش"],
    [{ comingSoon: true }, "بهزودی"],
  ])("offers nothing to buy for %j", async (product, label) => {
    const { page } = await open({ answers: base(product), path });
    expect(await button(panel(page), label).isDisabled()).toBe(true);
  });

  it("puts a supporter edition into the cart at its supporter price", async () => {
    const answers = base({
      price: money(0),
      regularPrice: money(0),
      supporterRelease: true,
      supporterPrice: money(50_000),
    });
    const { page } = await open({ answers, path });
    await panel(page).getByText(text("نصب برای همه رایگان")).waitFor();
    await expect.poll(() => panel(page).textContent()).toMatch(/۵۰٬۰۰۰ تومان/);
    await button(panel(page), "حمایت میکنم").click();
    await toastOf(page, "نسخهی حمایتی به سبد خرید افزوده شد.").waitFor();
  });
});

describe("a product already in the cart", () => {
  const cart = (supporter: boolean) => ({
    "mavlet-cart": JSON.stringify({
      version: 4,
      state: {
        items: [
          {
            productId: ID,
            slug: "w",
            title: "ویچر",
            titleEn: "Witcher",
            coverColor: "#000",
            image: null,
            price: 5,
            supporter,
            qty: 1,
          },
        ],
      },
    }),
  });
  it.each([
    ["a paid product", {}, false, "این فارسیساز در سبد خرید شماست."],
    [
      "a supporter edition",
      { price: money(0), regularPrice: money(0), supporterRelease: true, supporterPrice: money(9) },
      true,
      "نسخهی حمایتی در سبد خرید شماست.",
    ],
  ])("says so for %s and adds nothing more", async (_name, product, supporter, message) => {
    const { page } = await open({ answers: base(product), storage: cart(supporter), path });
    await button(panel(page), "در سبد خرید").click();
    await toastOf(page, message).waitFor();
    const stored = await page.evaluate(() => JSON.parse(localStorage.getItem("mavlet-cart")!).state.items);
    expect(stored.map((l: { qty: number }) => l.qty)).toEqual([1]);
  });
});

describe("the favourite button", () => {
  const favorites = (ids: string[]) => ({
    items: ids.map((id) => ({ ...sampleProduct({ id }), favoritedAt: "2024-03-01T08:00:00Z" })),
  });
  const heart = (page: Page) => page.getByRole("button", { name: text("افزودن به علاقهمندیها") });

  it("turns on at once and stays on when the service agrees", async () => {
    const answers = base({}, { api_get_favorites: favorites([]) });
    const { page, callsOf } = await open({ answers, path, hold: ["api_set_favorite"] });
    await expect.poll(() => heart(page).getAttribute("aria-pressed")).toBe("false");
    await heart(page).click();
    await toastOf(page, "به علاقهمندیها افزوده شد.").waitFor();
    // Pressed before the service has answered.
    expect(await heart(page).getAttribute("aria-pressed")).toBe("true");
    expect((await callsOf("api_set_favorite")).map((c) => c.args)).toEqual([
      { productId: ID, favorited: true },
    ]);
    await fake.setAnswer(page, "api_get_favorites", favorites([ID]));
    await fake.release(page, "api_set_favorite", { productId: ID, favorited: true });
    await expect.poll(async () => (await callsOf("api_get_favorites")).length).toBe(2);
    expect(await heart(page).getAttribute("aria-pressed")).toBe("true");
  });

  it("goes back when the service refuses, and says so", async () => {
    const answers = base({}, { api_get_favorites: favorites([ID]) });
    const errors = { api_set_favorite: "network error" };
    const { page } = await open({ answers, errors, path });
    await expect.poll(() => heart(page).getAttribute("aria-pressed")).toBe("true");
    await heart(page).click();
    await toastOf(page, "از علاقهمندیها حذف شد.").waitFor();
    await toastOf(page, "ثبت علاقهمندی ناموفق بود؛ دوباره تلاش کنید.").waitFor();
    await expect.poll(() => heart(page).getAttribute("aria-pressed")).toBe("true");
  });
});

describe("the install block", () => {
  const supporter = {
    price: money(0),
    regularPrice: money(0),
    supporterRelease: true,
    supporterPrice: money(9),
  };
  it.each([
    ["locked paid", {}, entitlement(), "library", "پس از خرید فعال میشود"],
    [
      "locked free",
      { price: money(0), regularPrice: money(0) },
      entitlement(),
      "library",
      "پس از دریافت رایگان فعال میشود",
    ],
    ["owned", {}, entitlement({ owned: true, installable: true }), "library", null],
    ["open and installable", supporter, entitlement({ installable: true }), "control", null],
    ["open and legacy", supporter, entitlement({ installBlockedReason: "legacy" }), "blocked", null],
    [
      "coming soon",
      { comingSoon: true },
      entitlement({ installBlockedReason: "unreleased" }),
      "unreleased",
      "پس از خرید فعال میشود",
    ],
  ])("%s", async (_name, product, ent, kind, lock) => {
    const { page } = await open({ answers: base(product, { api_get_entitlement: ent }), path });
    await expect.poll(() => installBlock(page).getAttribute("data-install-panel")).toBe(kind);
    const overlay = page.locator("[data-install-lock]");
    if (lock) {
      await overlay.getByText(text("مخصوص خریداران")).waitFor();
      expect(await overlay.textContent()).toMatch(text(lock));
      // What lies under the lock cannot be reached.
      expect(await installBlock(page).locator("[inert]").count()).toBe(1);
    } else expect(await overlay.count()).toBe(0);
  });

  it("offers the blocked dialog with its reason for an open product that installs another way", async () => {
    const answers = base(supporter, { api_get_entitlement: entitlement({ installBlockedReason: "legacy" }) });
    const { page } = await open({ answers, path });
    await installBlock(page).getByText(text("نصب خودکار این بازی بهزودی در دسترس قرار میگیرد.")).waitFor();
    await button(installBlock(page), "دانلود و نصب").click();
    const dialog = page.locator("[data-install-dialog]");
    await dialog.locator("[data-blocked=legacy]").getByText(text("نصب خودکار بهزودی")).waitFor();
    expect(await dialog.getByRole("button", { name: text("نصب", true) }).count()).toBe(0);
  });

  it("links a problem report with the product, except on pre-order", async () => {
    const { page } = await open({
      answers: base({}, { api_get_entitlement: entitlement({ owned: true }) }),
      path,
    });
    const report = installBlock(page).getByRole("link", { name: text("گزارش مشکل") });
    expect(await report.getAttribute("href")).toBe(`/support/new?topic=product-issue&productId=${ID}`);
    const { page: preOrder } = await open({ answers: base({ preOrder: true }), path });
    await installBlock(preOrder).waitFor();
    expect(
      await installBlock(preOrder)
        .getByRole("link", { name: text("گزارش مشکل") })
        .count(),
    ).toBe(0);
  });
});

describe("the page's sections", () => {
  const platforms = [
    {
      productId: ID,
      slug: "w",
      category: "pc",
      categoryLabel: "",
      price: money(150000),
      regularPrice: money(150000),
    },
    {
      productId: "p-w-mobile",
      slug: "wm",
      category: "android",
      categoryLabel: "",
      price: money(0),
      regularPrice: money(0),
    },
  ];

  it("switches platforms in place of the current entry; the current one does nothing", async () => {
    const { page } = await open({ answers: base({ platforms }), path: "/" });
    await page.evaluate(() => history.pushState({}, "", "/store/p-witcher"));
    await page.evaluate(() => dispatchEvent(new PopStateEvent("popstate")));
    const group = page.getByRole("group", { name: text("انتخاب پلتفرم") });
    await group.getByTitle(text("پیسی — ۱۵۰٬۰۰۰ تومان")).click();
    expect(new URL(page.url()).pathname).toBe(path);
    await group.getByTitle(text("اندروید — رایگان")).click();
    await expect.poll(() => new URL(page.url()).pathname).toBe("/store/p-w-mobile");
    await page.goBack();
    // Replaced, not pushed: back goes to the page before the product.
    await expect.poll(() => new URL(page.url()).pathname).toBe("/");
  });

  it("shows no platform switch for a single platform", async () => {
    const { page } = await open({ answers: base({}), path });
    await screen(page).waitFor();
    expect(await page.getByRole("group", { name: text("انتخاب پلتفرم") }).count()).toBe(0);
  });

  it("leaves the team out of the guide when no changelog entry has a date and there are no credits", async () => {
    const answers = base({ credits: [], changelog: [{ date: "", changes: ["x"] }] });
    const { page } = await open({ answers, path });
    const guide = page.locator("[data-section-guide]");
    await guide.getByRole("button", { name: text("نسخههای هماهنگ") }).waitFor();
    expect(await guide.getByRole("button", { name: text("عوامل سازنده و لاگ آپدیت") }).count()).toBe(0);
    expect(await page.locator("[data-changelog]").count()).toBe(0);
  });

  it("divides the questions by scope only when both kinds exist", async () => {
    const faq = (id: string, scope: string) => ({
      id,
      scope,
      question: `پرسش ${id}`,
      answerMd: `پاسخ ${id}`,
      position: 0,
      updatedAt: "",
    });
    const both = base({}, { api_get_product_faqs: { items: [faq("g", "game"), faq("p", "platform")] } });
    const { page } = await open({ answers: both, path });
    const section = page.getByRole("region", { name: text("سوالات پرتکرار") });
    await section.getByText(text("مخصوص این پلتفرم")).waitFor();
    const text1 = await section.textContent();
    expect(text1!.indexOf("پرسش p")).toBeLessThan(text1!.indexOf("پرسش g"));
    // One answer open at a time, across the two groups.
    await section.getByText("پرسش p").click();
    await section.getByText("پاسخ p").waitFor();
    await section.getByText("پرسش g").click();
    await section.getByText("پاسخ g").waitFor();
    expect(await section.locator("details[open]").count()).toBe(1);
    expect(await section.locator("details[open]").textContent()).toContain("پاسخ g");
    const one = base({}, { api_get_product_faqs: { items: [faq("g", "game")] } });
    const { page: second } = await open({ answers: one, path });
    const only = second.getByRole("region", { name: text("سوالات پرتکرار") });
    await only.getByText("پرسش g").waitFor();
    expect(await only.getByText(text("سوالات عمومی بازی")).count()).toBe(0);
  });

  it("lists related products by title words, tags and platform, never the product itself", async () => {
    const items = [
      sampleProduct({ id: ID, title: "ویچر ۳ شکار وحشی" }),
      sampleProduct({ id: "p-none", title: "چیز دیگر", tags: [], category: "console" }),
      sampleProduct({ id: "p-word", title: "ویچر ۲", tags: [], category: "console" }),
      sampleProduct({ id: "p-cat", title: "بازی دیگر", tags: [] }),
    ];
    const answers = base(
      { title: "ویچر ۳ شکار وحشی" },
      { api_get_catalog: { items, page: 1, pageSize: 100, total: items.length } },
    );
    const { page, callsOf } = await open({ answers, path });
    const section = page.getByRole("region", { name: text("محصولات مرتبط") });
    await section.locator("[data-product-card]").first().waitFor();
    const ids = await section
      .locator("[data-product-card]")
      .evaluateAll((cards) => cards.map((c) => c.getAttribute("data-product-card")));
    expect(ids).toEqual(["p-word", "p-cat"]);
    expect((await callsOf("api_get_catalog")).map((c) => c.args)).toContainEqual({
      query: { pageSize: 100 },
    });
  });
});

describe("the gallery", () => {
  const shot = (id: string) => sampleImage(id);
  const gallery = (page: Page) => page.getByRole("region", { name: text("گالری تصاویر") });

  it("shows the wide picture alone for a product without media", async () => {
    const answers = base({ screenshots: [], videos: [], banner: sampleImage("banner") });
    const { page } = await open({ answers, path });
    await gallery(page).locator("[data-gallery-slide]").waitFor();
    expect(
      await gallery(page)
        .getByRole("button", { name: text("تصویر بعدی") })
        .count(),
    ).toBe(0);
    expect(await gallery(page).locator("[data-gallery-counter]").count()).toBe(0);
    expect(await gallery(page).locator("img").first().getAttribute("src")).toMatch(/banner\.jpg$/);
  });

  it("wraps at both ends, in the slide show and in the viewer", async () => {
    const answers = base({ screenshots: [shot("a"), shot("b"), shot("c")], videos: [] });
    const { page } = await open({ answers, path });
    const counter = gallery(page).locator("[data-gallery-counter]");
    await expect.poll(() => counter.textContent()).toBe("۱ / ۳");
    await gallery(page)
      .getByRole("button", { name: text("تصویر قبلی") })
      .click();
    await expect.poll(() => counter.textContent()).toBe("۳ / ۳");
    await gallery(page)
      .getByRole("button", { name: text("تصویر بعدی") })
      .click();
    await expect.poll(() => counter.textContent()).toBe("۱ / ۳");
    await gallery(page)
      .getByRole("button", { name: text("تصویر ۲", true) })
      .click();
    await expect.poll(() => counter.textContent()).toBe("۲ / ۳");
    await gallery(page)
      .getByRole("button", { name: text("نمایش تمامصفحه") })
      .click();
    const viewer = page.getByRole("dialog");
    await viewer.getByText("۲ / ۳").waitFor();
    // Right to left: the left arrow goes forward.
    await page.keyboard.press("ArrowLeft");
    await page.keyboard.press("ArrowLeft");
    await viewer.getByText("۱ / ۳").waitFor();
    await page.keyboard.press("Escape");
    await expect.poll(() => viewer.count()).toBe(0);
    await expect.poll(() => counter.textContent()).toBe("۱ / ۳");
  });

  it("puts the viewer's arrows on either side of its picture and the counter below it", async () => {
    const answers = base({ screenshots: [shot("a"), shot("b"), shot("c")], videos: [] });
    const { page } = await open({ answers, path });
    await gallery(page)
      .getByRole("button", { name: text("نمایش تمامصفحه") })
      .click();
    const viewer = page.getByRole("dialog");
    const box = async (name: string) =>
      (await viewer.getByRole("button", { name: text(name) }).boundingBox())!;
    const frame = (await viewer.locator("img").boundingBox())!;
    const [previous, next] = [await box("تصویر قبلی"), await box("تصویر بعدی")];
    const counter = (await viewer.getByText("۱ / ۳").boundingBox())!;
    const middle = (b: typeof frame) => ({ x: b.x + b.width / 2, y: b.y + b.height / 2 });
    // Right to left: the previous one on the right of the picture, the next one on its left.
    expect(middle(previous).x).toBeGreaterThan(frame.x + frame.width * 0.75);
    expect(middle(next).x).toBeLessThan(frame.x + frame.width * 0.25);
    for (const arrow of [previous, next]) {
      expect(middle(arrow).y).toBeGreaterThan(frame.y);
      expect(middle(arrow).y).toBeLessThan(frame.y + frame.height);
    }
    expect(counter.y).toBeGreaterThanOrEqual(frame.y + frame.height);
  });

  it("shows a video of a product without pictures by its title in the viewer, never as a broken picture", async () => {
    const video = { id: "v", title: "تریلر", aparatUrl: null, youtubeUrl: null, directUrl: null };
    const answers = base({ banner: null, poster: null, videos: [video], screenshots: [shot("a")] });
    const { page } = await open({ answers, path });
    await gallery(page)
      .getByRole("button", { name: text("تصویر ۱", true) })
      .click();
    await gallery(page)
      .getByRole("button", { name: text("نمایش تمامصفحه") })
      .click();
    const viewer = page.getByRole("dialog");
    await viewer.getByText("۲ / ۲").waitFor();
    await page.keyboard.press("ArrowRight");
    await viewer.getByText("۱ / ۲").waitFor();
    expect(await viewer.locator("img").count()).toBe(0);
    expect(await viewer.locator("[data-no-picture]").textContent()).toBe("تریلر");
  });

  it("offers only the outside links for a video without its own address", async () => {
    const video = {
      id: "v",
      title: "تریلر",
      aparatUrl: "https://aparat.example/v",
      youtubeUrl: null,
      directUrl: null,
    };
    const { page } = await open({ answers: base({ videos: [video], screenshots: [] }), path });
    await gallery(page).getByText("تریلر").waitFor();
    expect(
      await gallery(page)
        .getByRole("button", { name: text("پخش ویدئو: تریلر") })
        .count(),
    ).toBe(0);
    await gallery(page)
      .getByRole("link", { name: text("مشاهده در آپارات") })
      .waitFor();
    expect(
      await gallery(page)
        .getByRole("link", { name: text("مشاهده در یوتیوب") })
        .count(),
    ).toBe(0);
  });

  it("marks a video that cannot play and keeps its outside links", async () => {
    const video = {
      id: "v",
      title: "تریلر",
      aparatUrl: null,
      youtubeUrl: "https://youtube.example/v",
      directUrl: "data:video/webm;base64,AAAA",
    };
    const { page } = await open({ answers: base({ videos: [video], screenshots: [shot("a")] }), path });
    await gallery(page)
      .getByRole("button", { name: text("پخش ویدئو: تریلر") })
      .click();
    await gallery(page).getByText(text("پخش این ویدئو ممکن نشد — از یوتیوب یا آپارات تماشا کنید.")).waitFor();
    expect(
      await gallery(page)
        .getByRole("button", { name: text("پخش ویدئو: تریلر") })
        .count(),
    ).toBe(0);
    await gallery(page)
      .getByRole("link", { name: text("مشاهده در یوتیوب") })
      .waitFor();
  });
});

describe("the video player", () => {
  /** A short clip recorded in the page from a canvas, served to it as a blob address. */
  const recordClip = (page: Page) =>
    page.evaluate(async () => {
      const canvas = Object.assign(document.createElement("canvas"), { width: 160, height: 90 });
      const ctx = canvas.getContext("2d")!;
      const recorder = new MediaRecorder(canvas.captureStream(25), { mimeType: "video/webm" });
      const chunks: Blob[] = [];
      recorder.ondataavailable = (e) => chunks.push(e.data);
      const stopped = new Promise((resolve) => (recorder.onstop = resolve));
      recorder.start();
      for (let i = 0; i < 30; i++) {
        ctx.fillStyle = `hsl(${i * 12} 70% 50%)`;
        ctx.fillRect(0, 0, 160, 90);
        await new Promise((r) => setTimeout(r, 40));
      }
      recorder.stop();
      await stopped;
      return URL.createObjectURL(new Blob(chunks, { type: "video/webm" }));
    });

  /** The product page with a recorded clip as its one video, opened from home without a reload. */
  async function openWithClip() {
    const opened = await open({ answers: base({}), path: "/" });
    const { page } = opened;
    await page.locator("[data-screen=HomeScreen]").waitFor();
    const clip = await recordClip(page);
    const video = {
      id: "v",
      title: "تریلر",
      aparatUrl: null,
      youtubeUrl: "https://youtube.example/v",
      directUrl: clip,
    };
    await fake.setAnswer(
      page,
      "api_get_product",
      sampleProductDetail({ videos: [video], screenshots: [sampleImage("a")] }),
    );
    await page.evaluate((p) => {
      history.pushState({}, "", p);
      dispatchEvent(new PopStateEvent("popstate"));
    }, path);
    return opened;
  }

  it("plays, pauses by key, mutes, changes speed and closes, and stops when another slide is chosen", async () => {
    const { page, callsOf } = await openWithClip();
    const gallery = page.getByRole("region", { name: text("گالری تصاویر") });
    await gallery.getByRole("button", { name: text("پخش ویدئو: تریلر") }).click();
    const player = gallery.locator("[data-video-player]");
    await player.getByRole("button", { name: text("مکث", true) }).waitFor();
    // Arrows and the counter hide while the video plays.
    expect(await gallery.getByRole("button", { name: text("تصویر بعدی") }).count()).toBe(0);

    await page.keyboard.press("k");
    await player.getByRole("button", { name: text("پخش", true) }).waitFor();
    await page.keyboard.press("m");
    await player.getByRole("button", { name: text("باصدا کردن") }).waitFor();
    await player.getByRole("button", { name: text("گزینههای بیشتر") }).click();
    const menu = player.getByRole("menu", { name: text("گزینههای ویدئو") });
    await menu.getByRole("menuitem", { name: text("سرعت پخش") }).click();
    await menu.getByRole("menuitemradio", { name: "۱.۵×" }).click();
    await player.getByText("۱.۵×").waitFor();
    expect(await player.evaluate((el) => el.querySelector("video")!.playbackRate)).toBe(1.5);
    await player.getByRole("button", { name: text("گزینههای بیشتر") }).click();
    await menu.getByRole("menuitem", { name: text("مشاهده در یوتیوب") }).click();
    await expect.poll(() => menu.count()).toBe(0);
    expect((await callsOf("open_external")).map((c) => c.args)).toEqual([
      { url: "https://youtube.example/v" },
    ]);
    // Escape closes an open menu first, then the player.
    await player.getByRole("button", { name: text("گزینههای بیشتر") }).click();
    await page.keyboard.press("Escape");
    await expect.poll(() => menu.count()).toBe(0);
    await page.keyboard.press("Escape");
    await expect.poll(() => player.count()).toBe(0);

    await gallery.getByRole("button", { name: text("پخش ویدئو: تریلر") }).click();
    await player.waitFor();
    await gallery.getByRole("button", { name: text("تصویر ۱", true) }).click();
    await expect.poll(() => player.count()).toBe(0);
  });

  it("stays paused while the page redraws around it", async () => {
    const { page } = await openWithClip();
    const gallery = page.getByRole("region", { name: text("گالری تصاویر") });
    await gallery.getByRole("button", { name: text("پخش ویدئو: تریلر") }).click();
    const player = gallery.locator("[data-video-player]");
    await player.getByRole("button", { name: text("مکث", true) }).waitFor();
    await page.keyboard.press("k");
    await player.getByRole("button", { name: text("پخش", true) }).waitFor();

    // Adding to the cart redraws the whole page, the gallery with it.
    await button(panel(page), "افزودن به سبد").click();
    await button(panel(page), "در سبد خرید").waitFor();
    // A play request would have been made in the effects of that redraw, which have run by the
    // next frame; a playing video is no longer paused from the moment it is asked to play.
    const paused = await player.evaluate(
      (el) =>
        new Promise<boolean>((resolve) =>
          requestAnimationFrame(() => setTimeout(() => resolve(el.querySelector("video")!.paused))),
        ),
    );
    expect(paused).toBe(true);
    expect(await player.getByRole("button", { name: text("پخش", true) }).count()).toBe(1);
  });
});
