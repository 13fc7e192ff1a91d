import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { commandFixtures, sampleProduct, sampleUser } from "@mavlet/ui/contract/fixtures";
import { browserSuite, fake, runUntil, text, toastOf } from "./harness";

const { open } = browserSuite();

const money = (amount: number) => ({ amount, currency: "IRT" });
const A = sampleProduct({ id: "p-a", titleEn: "Alborz", price: money(150_000), badge: null });
const B = sampleProduct({
  id: "p-b",
  titleEn: "Bam",
  price: money(50_000),
  regularPrice: money(50_000),
  badge: null,
});
const line = (p: ReturnType<typeof sampleProduct>, qty = 1) => ({
  productId: p.id,
  slug: p.slug,
  title: p.title,
  titleEn: p.titleEn,
  coverColor: p.coverColor,
  image: null,
  price: (p.price as { amount: number }).amount,
  supporter: false,
  qty,
});
const cartOf = (...lines: ReturnType<typeof line>[]) => ({
  "mavlet-cart": JSON.stringify({ state: { items: lines }, version: 4 }),
});
const answers = {
  auth_current_user: sampleUser(),
  api_get_catalog: { items: [A, B], page: 1, pageSize: 100, total: 2 },
  api_get_collections: { items: [] },
};

const drawer = (page: Page) => page.locator("[data-cart-drawer]");
const cartButton = (page: Page) => page.locator("[data-cart-anchor]");
const badge = (page: Page) => page.locator("[data-cart-count]");
const buyButton = (page: Page) => drawer(page).getByRole("button", { name: text("تکمیل خرید") });
const consent = (page: Page) => drawer(page).getByRole("checkbox");
const row = (page: Page, label: string) =>
  drawer(page)
    .locator("div", { hasText: text(label) })
    .last();

async function openDrawer(page: Page) {
  await cartButton(page).click();
  await drawer(page).waitFor();
}

/** A signed-in home screen with the cart as given, its drawer open. */
async function withCart(storage: Record<string, string>, over: Record<string, unknown> = {}) {
  const opened = await open({ answers: { ...answers, ...over }, storage });
  await openDrawer(opened.page);
  return opened;
}

describe("the drawer", () => {
  it("shows an empty cart with a way to the store, which closes it", async () => {
    const { page } = await withCart({});
    expect(await drawer(page).textContent()).toMatch(text("سبد خرید شما خالی است."));
    expect(await drawer(page).textContent()).toMatch(text("۰ فارسیساز"));
    expect(
      await drawer(page)
        .getByRole("button", { name: text("خالی کردن", true) })
        .count(),
    ).toBe(0);
    await drawer(page)
      .getByRole("link", { name: text("رفتن به فروشگاه") })
      .click();
    await page.locator("[data-screen=StoreScreen]").waitFor();
    await drawer(page).waitFor({ state: "detached" });
  });

  it("counts units, prices each line by its quantity and keeps quantities between 1 and 99", async () => {
    const { page } = await withCart(cartOf(line(A), line(B, 98)));
    expect(await badge(page).textContent()).toBe("۹۹");
    const a = drawer(page).locator("[data-cart-line=p-a]");
    const b = drawer(page).locator("[data-cart-line=p-b]");
    expect(await a.getByRole("button", { name: text("کاهش تعداد") }).isDisabled()).toBe(true);
    await a.getByRole("button", { name: text("افزایش تعداد") }).click();
    expect(await a.locator("[data-line-amount]").textContent()).toBe("۳۰۰٬۰۰۰ تومان");
    await b.getByRole("button", { name: text("افزایش تعداد") }).click();
    expect(await b.locator("[data-line-qty]").textContent()).toBe("۹۹");
    expect(await b.getByRole("button", { name: text("افزایش تعداد") }).isDisabled()).toBe(true);
    expect(await drawer(page).textContent()).toMatch(text("۱۰۱ فارسیساز"));
    expect(await row(page, "جمع کل").textContent()).toMatch(/۵٬۲۵۰٬۰۰۰ تومان/);
    await b.getByRole("button", { name: text("حذف از سبد") }).click();
    expect(await b.count()).toBe(0);
    await drawer(page)
      .getByRole("button", { name: text("خالی کردن", true) })
      .click();
    expect(await drawer(page).textContent()).toMatch(text("سبد خرید شما خالی است."));
    expect(await badge(page).count()).toBe(0);
  });

  it("closes by its button, its backdrop and a line's link", async () => {
    const { page } = await withCart(cartOf(line(A)));
    await drawer(page)
      .getByRole("button", { name: text("بستن", true) })
      .click();
    await drawer(page).waitFor({ state: "detached" });
    await openDrawer(page);
    await page.getByRole("button", { name: text("بستن سبد") }).click({ position: { x: 1200, y: 400 } });
    await drawer(page).waitFor({ state: "detached" });
    await openDrawer(page);
    await drawer(page)
      .getByRole("link", { name: text("فارسیساز Alborz") })
      .click();
    await page.locator("[data-screen=ProductScreen]").waitFor();
    await drawer(page).waitFor({ state: "detached" });
  });

  it("shows what the bundles save and never lets the amount to pay fall below 0", async () => {
    const both = {
      id: "c",
      title: "بسته",
      discountPercent: 90,
      discountAmount: 0,
      position: 0,
      products: [A, B],
    };
    const { page } = await withCart(cartOf(line(A, 2), line(B)), {
      api_get_collections: { items: [both] },
      api_preview_discount: {
        code: "HAME",
        kind: "fixed",
        value: 400_000,
        amountOff: money(400_000),
        total: money(350_000),
        payable: money(0),
      },
    });
    await row(page, "تخفیف بسته اقتصادی").waitFor();
    expect(await row(page, "تخفیف بسته اقتصادی").textContent()).toMatch(/\u2066\u2212۱۸۰٬۰۰۰\u2069 تومان/);
    expect(await row(page, "قابل پرداخت").textContent()).toMatch(/۱۷۰٬۰۰۰ تومان/);
    await drawer(page).getByLabel(text("کد تخفیف")).fill("HAME");
    await drawer(page)
      .getByRole("button", { name: text("اعمال", true) })
      .click();
    await row(page, "تخفیف (HAME)").waitFor();
    expect(await row(page, "قابل پرداخت").textContent()).toMatch(text("رایگان"));
  });
});

describe("adding to the cart", () => {
  it("puts a card's product in at once under reduced motion", async () => {
    const { page } = await open({ answers, path: "/store/browse?kind=genre&value=rpg" });
    await page
      .locator("[data-product-card=p-a]")
      .getByRole("button", { name: text("افزودن به سبد خرید") })
      .click();
    expect(await badge(page).textContent()).toBe("۱");
    expect(await page.locator("[data-cart-fly]").count()).toBe(0);
    await toastOf(page, "به سبد خرید افزوده شد.").waitFor();
  });

  it("flies to the cart button first, adding when the fly lands 720 ms later", async () => {
    const { page } = await open({
      answers,
      path: "/store/browse?kind=genre&value=rpg",
      reducedMotion: false,
      stoppedClock: true,
    });
    const button = page
      .locator("[data-product-card=p-a]")
      .getByRole("button", { name: text("افزودن به سبد خرید") });
    await runUntil(page, button);
    await page.evaluate(() => {
      const w = window as unknown as { __landed: number };
      w.__landed = 0;
      addEventListener("mavlet:cart-fly", () => (w.__landed += 1));
    });
    await button.click();
    expect(await page.locator("[data-cart-fly]").count()).toBe(1);
    await page.clock.runFor(700);
    expect(await badge(page).count()).toBe(0);
    expect(await page.evaluate(() => (window as unknown as { __landed: number }).__landed)).toBe(0);
    await page.clock.runFor(30);
    expect(await badge(page).textContent()).toBe("۱");
    expect(await page.locator("[data-cart-fly]").count()).toBe(0);
    expect(await page.evaluate(() => (window as unknown as { __landed: number }).__landed)).toBe(1);
    await button.click();
    await page.clock.runFor(730);
    expect(await badge(page).textContent()).toBe("۲");
  });
});

describe("discount code", () => {
  it("sends the trimmed code with the unit list, shows the saving and drops it when the units change", async () => {
    const { page, callsOf } = await withCart(cartOf(line(A, 2), line(B)));
    const field = drawer(page).getByLabel(text("کد تخفیف"));
    const apply = drawer(page).getByRole("button", { name: text("اعمال", true) });
    await field.fill("   ");
    await apply.click();
    await field.fill("  BAHAR ");
    await field.press("Enter");
    await toastOf(page, "کد تخفیف اعمال شد: ۱۵٬۰۰۰ تومان تخفیف").waitFor();
    expect(await callsOf("api_preview_discount")).toEqual([
      { cmd: "api_preview_discount", args: { productIds: ["p-a", "p-a", "p-b"], code: "BAHAR" } },
    ]);
    await row(page, "تخفیف (BAHAR ۱۰٪)").waitFor();
    expect(await row(page, "قابل پرداخت").textContent()).toMatch(/۳۳۵٬۰۰۰ تومان/);
    await drawer(page)
      .locator("[data-cart-line=p-b]")
      .getByRole("button", { name: text("افزایش تعداد") })
      .click();
    await row(page, "تخفیف (BAHAR").waitFor({ state: "detached" });
    expect(await field.inputValue()).toBe("  BAHAR ");
  });

  it("sends the digits of a code typed on a Persian keyboard as ASCII digits", async () => {
    const { page, callsOf } = await withCart(cartOf(line(A)));
    await drawer(page).getByLabel(text("کد تخفیف")).fill("BAHAR۱۴۰۴");
    await drawer(page).getByLabel(text("کد تخفیف")).press("Enter");
    await toastOf(page, "کد تخفیف اعمال شد: ۱۵٬۰۰۰ تومان تخفیف").waitFor();
    expect((await callsOf("api_preview_discount")).map((c) => c.args)).toEqual([
      { productIds: ["p-a"], code: "BAHAR1404" },
    ]);
  });

  it("takes the code away with its remove control", async () => {
    const { page } = await withCart(cartOf(line(A)));
    const field = drawer(page).getByLabel(text("کد تخفیف"));
    await field.fill("BAHAR");
    await field.press("Enter");
    await drawer(page)
      .getByRole("button", { name: text("حذف کد تخفیف") })
      .click();
    await row(page, "تخفیف (BAHAR").waitFor({ state: "detached" });
    expect(await field.inputValue()).toBe("");
  });

  it.each([
    [
      "the service's message",
      { code: "VALIDATION_FAILED", message: "این کد منقضی شده است." },
      "این کد منقضی شده است.",
    ],
    ["its own text for any other failure", "network error", "کد تخفیف نامعتبر است."],
  ])("shows %s when the code is refused", async (_name, error, shown) => {
    const { page } = await withCart(cartOf(line(A)), {});
    await fake.setError(page, "api_preview_discount", error);
    const field = drawer(page).getByLabel(text("کد تخفیف"));
    await field.fill("BAHAR");
    await field.press("Enter");
    await toastOf(page, shown).waitFor();
    expect(await row(page, "تخفیف (BAHAR").count()).toBe(0);
    expect(await field.inputValue()).toBe("BAHAR");
  });
});

describe("purchase", () => {
  it("waits for the consent, which every closing of the drawer takes back", async () => {
    const { page, callsOf } = await withCart(cartOf(line(A)));
    expect(await buyButton(page).isDisabled()).toBe(true);
    await consent(page).check();
    expect(await buyButton(page).isEnabled()).toBe(true);
    await page.keyboard.press("Escape");
    await drawer(page).waitFor({ state: "detached" });
    await openDrawer(page);
    expect(await consent(page).isChecked()).toBe(false);
    expect(await buyButton(page).isDisabled()).toBe(true);
    expect(await callsOf("api_purchase")).toEqual([]);
  });

  it("buys the units with the applied code, then refreshes the wallet and empties the cart", async () => {
    const { page, callsOf } = await withCart(cartOf(line(A, 2), line(B)));
    await page.locator("[data-wallet-balance]").getByText("۲۵۰٬۰۰۰").waitFor();
    const field = drawer(page).getByLabel(text("کد تخفیف"));
    await field.fill("BAHAR");
    await field.press("Enter");
    await row(page, "تخفیف (BAHAR").waitFor();
    await consent(page).check();
    await fake.setAnswer(page, "api_get_wallet", {
      balance: money(100_000),
      updatedAt: "2024-03-02T08:00:00Z",
    });
    await buyButton(page).click();
    await toastOf(page, "خرید با موفقیت انجام شد. فارسیساز به کتابخانه شما افزوده شد.").waitFor();
    const [purchase] = await callsOf("api_purchase");
    expect(purchase!.args).toEqual({
      productIds: ["p-a", "p-a", "p-b"],
      idempotencyKey: expect.stringMatching(
        /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/,
      ),
      discountCode: "BAHAR",
    });
    await drawer(page).waitFor({ state: "detached" });
    await page.locator("[data-wallet-balance]").getByText("۱۰۰٬۰۰۰").waitFor();
    expect(await badge(page).count()).toBe(0);
    expect(JSON.parse((await page.evaluate(() => localStorage.getItem("mavlet-cart")))!).state.items).toEqual(
      [],
    );
    await openDrawer(page);
    expect(await drawer(page).textContent()).toMatch(text("سبد خرید شما خالی است."));
  });

  it("sends one order per click and shows that it is paying meanwhile", async () => {
    const { page, callsOf } = await withCart(cartOf(line(B)), {});
    await fake.hold(page, "api_purchase");
    await consent(page).check();
    await buyButton(page).click();
    const paying = drawer(page).getByRole("button", { name: text("در حال پرداخت…") });
    await paying.waitFor();
    expect(await paying.isDisabled()).toBe(true);
    await paying.click({ force: true });
    await fake.release(page, "api_purchase", commandFixtures().api_purchase);
    await drawer(page).waitFor({ state: "detached" });
    expect(await callsOf("api_purchase")).toHaveLength(1);
  });

  it("sends no code when none is applied", async () => {
    const { page, callsOf } = await withCart(cartOf(line(B)));
    await drawer(page).getByLabel(text("کد تخفیف")).fill("NOT-APPLIED");
    await consent(page).check();
    await buyButton(page).click();
    await drawer(page).waitFor({ state: "detached" });
    expect((await callsOf("api_purchase"))[0]!.args).toMatchObject({
      productIds: ["p-b"],
      discountCode: null,
    });
  });

  it.each([
    [
      "a lack of funds",
      { code: "INSUFFICIENT_FUNDS", message: "پیام سرویس" },
      "موجودی کیف پول کافی نیست. ابتدا کیف پول خود را شارژ کنید.",
    ],
    ["another refusal", { code: "PAYMENT_FAILED", message: "پرداخت انجام نشد." }, "پرداخت انجام نشد."],
    ["a failure without a service message", "network error", "تکمیل خرید ناموفق بود. دوباره تلاش کنید."],
  ])("reports %s and leaves the cart, code and consent as they were", async (_name, error, shown) => {
    const { page } = await withCart(cartOf(line(A)), {});
    await fake.setError(page, "api_purchase", error);
    const field = drawer(page).getByLabel(text("کد تخفیف"));
    await field.fill("BAHAR");
    await field.press("Enter");
    await row(page, "تخفیف (BAHAR").waitFor();
    await consent(page).check();
    await buyButton(page).click();
    await toastOf(page, shown).waitFor();
    expect(await drawer(page).isVisible()).toBe(true);
    expect(await consent(page).isChecked()).toBe(true);
    expect(await row(page, "تخفیف (BAHAR").count()).toBe(1);
    expect(await drawer(page).locator("[data-cart-line=p-a]").count()).toBe(1);
  });
});

describe("the purchase's idempotency key", () => {
  const keys = async (callsOf: (cmd: string) => Promise<Array<{ args: Record<string, unknown> }>>) =>
    (await callsOf("api_purchase")).map((c) => c.args.idempotencyKey);

  it("stays the same after an unknown outcome and is new after a refusal, a change of units or a payment", async () => {
    const { page, callsOf } = await withCart(cartOf(line(A)), {});
    await consent(page).check();
    const walletReads = (await callsOf("api_get_wallet")).length;
    await fake.setError(page, "api_purchase", "network error");
    await buyButton(page).click();
    await toastOf(page, "تکمیل خرید ناموفق بود. دوباره تلاش کنید.").waitFor();
    // The order may have been charged: the wallet is read again.
    await expect.poll(async () => (await callsOf("api_get_wallet")).length).toBeGreaterThan(walletReads);
    await buyButton(page).click();
    await expect.poll(async () => (await keys(callsOf)).length).toBe(2);
    await fake.setError(page, "api_purchase", { code: "PAYMENT_FAILED", message: "پرداخت انجام نشد." });
    await buyButton(page).click();
    await expect.poll(async () => (await keys(callsOf)).length).toBe(3);
    await fake.setError(page, "api_purchase", "upstream error: purchase failed: 504 Gateway Timeout");
    await buyButton(page).click();
    await expect.poll(async () => (await keys(callsOf)).length).toBe(4);
    await drawer(page)
      .locator("[data-cart-line=p-a]")
      .getByRole("button", { name: text("افزایش تعداد") })
      .click();
    await buyButton(page).click();
    await expect.poll(async () => (await keys(callsOf)).length).toBe(5);
    await buyButton(page).click();
    await expect.poll(async () => (await keys(callsOf)).length).toBe(6);
    const [k1, k2, k3, k4, k5, k6] = await keys(callsOf);
    expect(k2).toBe(k1);
    expect(k3).toBe(k1);
    expect(k4).not.toBe(k3);
    expect(k5).not.toBe(k4);
    expect(k6).toBe(k5);
  });

  it("is new for the next order after a payment", async () => {
    const { page, callsOf } = await withCart(cartOf(line(A)), {});
    await consent(page).check();
    await buyButton(page).click();
    await drawer(page).waitFor({ state: "detached" });
    // The same page, so the same drawer: only the payment may have renewed the key.
    await page.evaluate(() => {
      history.pushState({}, "", "/store/browse?kind=genre&value=rpg");
      dispatchEvent(new PopStateEvent("popstate"));
    });
    // The home page shows the same card twice (newest and popular) until the browse page replaces it.
    await page.locator("[data-screen=BrowseScreen]").waitFor();
    await page
      .locator("[data-product-card=p-a]")
      .getByRole("button", { name: text("افزودن به سبد خرید") })
      .click();
    await openDrawer(page);
    await consent(page).check();
    await buyButton(page).click();
    await drawer(page).waitFor({ state: "detached" });
    const [first, second] = await keys(callsOf);
    expect(second).not.toBe(first);
  });
});
