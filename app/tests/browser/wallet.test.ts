import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { sampleOrder, sampleUser, sampleWalletTransaction } from "@mavlet/ui/contract/fixtures";
import { browserSuite, fake, runUntil, text, toastOf } from "./harness";

const { open } = browserSuite();

const money = (amount: number) => ({ amount, currency: "IRT" });
const txn = (id: string, type: string, reason: string, amount: number, after: number, over = {}) =>
  sampleWalletTransaction({ id, type, reason, amount: money(amount), balanceAfter: money(after), ...over });
const history = (items: unknown[], over: Record<string, unknown> = {}) => ({
  items,
  page: 1,
  pageSize: 10,
  total: items.length,
  ...over,
});
const walletOf = (balance: number) => ({ balance: money(balance), updatedAt: "2024-03-01T08:00:00Z" });

// Newest first, as the service lists them.
const THREE = [
  txn("t3", "debit", "purchase", 30000, 220000, { refId: "o-1" }),
  txn("t2", "credit", "topup", 100000, 250000),
  txn("t1", "credit", "migration", 150000, 150000),
];

const screen = (page: Page) => page.locator("[data-screen=WalletScreen]");
const button = (page: Page, name: string, exact = true) =>
  page.getByRole("button", { name: text(name, exact) });
const dialog = (page: Page) => page.getByRole("dialog");
const plain = async (page: Page, selector: string) =>
  ((await page.locator(selector).first().textContent()) ?? "").replace(/\u200c/g, "").trim();

function openWallet(answers: Record<string, unknown> = {}, more: Parameters<typeof open>[0] = {}) {
  return open({
    path: "/wallet",
    ...more,
    answers: {
      auth_current_user: sampleUser(),
      api_get_wallet: walletOf(250000),
      api_get_wallet_transactions: history(THREE),
      ...answers,
    },
  });
}

describe("wallet screen", () => {
  it("shows the balance, the trend, the tiles and the page of the history", async () => {
    const { page } = await openWallet();
    await screen(page).locator("[data-transaction-row]").first().waitFor();
    expect(await plain(page, "[data-balance]")).toBe("۲۵۰٬۰۰۰ تومان");
    expect(await plain(page, "[data-last-check]")).not.toBe("—");
    expect(await page.locator("[data-stat]").allTextContents()).toEqual([
      expect.stringContaining("۳"),
      expect.stringContaining("۲۵۰٬۰۰۰"),
      expect.stringContaining("۳۰٬۰۰۰"),
    ]);
    // Oldest first: 150,000 (bottom), 250,000 (top), 220,000.
    expect(await page.locator("[data-trend-line]").getAttribute("d")).toBe(
      "M6.0,104.0 L300.0,6.0 L594.0,35.4",
    );
    expect(await page.getByRole("img", { name: text("نمودار روند موجودی کیف پول") }).count()).toBe(1);
    const first = page.locator("[data-transaction-row=t3]");
    expect((await first.textContent())?.replace(/\u200c/g, "")).toMatch(
      /خرید فارسیساز.*برداشت.*\u2066−۳۰٬۰۰۰\u2069 تومان.*موجودی: ۲۲۰٬۰۰۰/,
    );
    expect(await page.locator("[data-transaction-row]").count()).toBe(3);
    expect(await page.locator("[data-paging]").count()).toBe(0);
  });

  it("counts pages in Persian digits without separators and keeps the filter while paging", async () => {
    const { page, callsOf } = await openWallet({
      api_get_wallet_transactions: history(THREE, { total: 20000 }),
    });
    await page.getByText(text("صفحه ۱ از ۲۰۰۰", true)).waitFor();
    expect(await button(page, "جدیدتر").isDisabled()).toBe(true);
    await button(page, "واریز").click();
    expect(await page.locator("[data-transaction-row]").count()).toBe(2);
    await fake.setAnswer(page, "api_get_wallet_transactions", history(THREE, { page: 2, total: 20000 }));
    await button(page, "قدیمیتر").click();
    await page.getByText(text("صفحه ۲ از ۲۰۰۰", true)).waitFor();
    await page.locator("[data-refetching]").waitFor({ state: "detached" });
    expect((await callsOf("api_get_wallet_transactions")).map((c) => c.args)).toEqual([
      { page: 1 },
      { page: 2 },
    ]);
    expect(await button(page, "واریز").getAttribute("aria-pressed")).toBe("true");
    expect(await page.locator("[data-transaction-row]").count()).toBe(2);
    expect(await button(page, "جدیدتر").isEnabled()).toBe(true);
  });

  it("filters the page only: a credit filter over debits is empty while the tiles count the debits", async () => {
    const debits = [
      txn("d2", "debit", "donation", 5000, 10000),
      txn("d1", "debit", "purchase", 20000, 15000),
    ];
    const { page } = await openWallet({ api_get_wallet_transactions: history(debits) });
    await page.locator("[data-transaction-row]").first().waitFor();
    await button(page, "واریز").click();
    await page.getByText(text("تراکنشی در این دسته نیست")).waitFor();
    expect(await page.locator("[data-stat]").nth(2).textContent()).toContain("۲۵٬۰۰۰");
    expect(await page.locator("[data-stat]").nth(1).textContent()).toContain("۰");
    await button(page, "همه").click();
    expect(await page.locator("[data-transaction-row]").count()).toBe(2);
  });

  it.each([
    ["no transaction", [], "هنوز تراکنشی ندارید"],
    [
      "one transaction",
      [txn("t1", "credit", "topup", 1000, 1000)],
      "برای نمایش نمودار به حداقل دو تراکنش نیاز است.",
    ],
  ])("with %s it says so", async (_case, items, message) => {
    const { page } = await openWallet({ api_get_wallet_transactions: history(items) });
    await page.getByText(text(message)).first().waitFor();
    expect(await page.locator("[data-trend]").count()).toBe(0);
  });

  it("shows the history's failure while the balance card keeps its balance", async () => {
    const { page } = await openWallet({}, { errors: { api_get_wallet_transactions: "network error" } });
    await page.getByText(text("بارگذاری تاریخچه ناموفق بود")).waitFor();
    expect(await plain(page, "[data-balance]")).toBe("۲۵۰٬۰۰۰ تومان");
    expect(await page.getByText("network error").count()).toBe(0);
  });

  it("re-checks the balance and the history, then cools down for 15 s on the screen and in the top-up dialog", async () => {
    const { page, callsOf } = await openWallet({}, { stoppedClock: true });
    await runUntil(page, page.locator("[data-transaction-row]"));
    const check = screen(page).getByRole("button", { name: text("بررسی موجودی") });
    await check.click();
    await page.clock.runFor(50);
    await toastOf(page, "موجودی بهروزرسانی شد.").waitFor();
    expect((await callsOf("api_get_wallet")).length).toBe(2);
    expect((await callsOf("api_get_wallet_transactions")).length).toBe(2);
    expect(await check.isDisabled()).toBe(true);
    await expect.poll(() => check.textContent()).toMatch(text("بررسی موجودی (۱۵)"));

    // The dialog's re-check shares the same moment: it is cooling as well.
    await screen(page)
      .getByRole("button", { name: text("افزایش موجودی", true) })
      .click();
    await button(page, "ادامه").click();
    await button(page, "باز کردن صفحه پرداخت").click();
    await page.clock.runFor(14_000);
    const inDialog = dialog(page).getByRole("button", { name: text("بررسی موجودی") });
    // The label follows the clock's ticks in renders of its own: polled, not read once.
    await expect.poll(() => inDialog.textContent()).toMatch(text("بررسی موجودی (۱)"));
    expect(await inDialog.isDisabled()).toBe(true);
    await page.clock.runFor(1_000);
    await expect.poll(() => inDialog.textContent()).toMatch(text("بررسی موجودی", true));
    expect(await inDialog.isEnabled()).toBe(true);
  });

  it("tells a failed re-check apart", async () => {
    const { page } = await openWallet();
    await page.locator("[data-transaction-row]").first().waitFor();
    await fake.setError(page, "api_get_wallet", "upstream error: wallet failed: 500 Internal Server Error");
    await screen(page)
      .getByRole("button", { name: text("بررسی موجودی") })
      .click();
    await toastOf(page, "بهروزرسانی موجودی ناموفق بود.").waitFor();
    expect(await plain(page, "[data-balance]")).toBe("۲۵۰٬۰۰۰ تومان");
  });
});

describe("top-up dialog", () => {
  const field = (page: Page) => dialog(page).getByLabel(text("مبلغ دلخواه"));
  const amountShown = (page: Page) => plain(page, "[data-topup-amount]");

  it("reads Persian and Arabic-Indic digits, opens the exact payment address and reports the credit", async () => {
    const { page, callsOf } = await openWallet({}, { path: "/", stoppedClock: true });
    // The balance the payment is measured from.
    await runUntil(page, page.locator("[data-wallet-balance]").getByText("۲۵۰٬۰۰۰"));
    await page
      .locator("header")
      .getByRole("button", { name: text("افزایش موجودی") })
      .click();
    await dialog(page)
      .getByRole("heading", { name: text("افزایش موجودی کیف پول") })
      .waitFor();
    expect(await amountShown(page)).toBe("۱۰۰٬۰۰۰ تومان");
    expect(await button(page, "۱۰۰٬۰۰۰ تومان").getAttribute("aria-pressed")).toBe("true");
    expect(await field(page).evaluate((el) => el === document.activeElement)).toBe(true);

    await field(page).fill("1a2b3");
    expect(await field(page).inputValue()).toBe("123");
    expect(await button(page, "ادامه").isDisabled()).toBe(true);
    await field(page).fill("١٠٠٠٠");
    expect(await field(page).inputValue()).toBe("10000");
    expect(await button(page, "ادامه").isEnabled()).toBe(true);
    await field(page).fill("۱۲۰۰۰۰");
    expect(await field(page).inputValue()).toBe("120000");
    expect(await amountShown(page)).toBe("۱۲۰٬۰۰۰ تومان");
    expect(await dialog(page).locator("[aria-pressed=true]").count()).toBe(0);

    await button(page, "ادامه").click();
    await page.locator("[data-payment-code=MV-1234]").waitFor();
    expect(await plain(page, "[data-message]")).toBe(
      "شارژ کیف پول ماولت — کد شما: MV-1234 (لطفاً این پیام را تغییر ندهید)",
    );
    await button(page, "باز کردن صفحه پرداخت").click();
    await toastOf(page, "صفحه پرداخت در مرورگر باز شد. پس از پرداخت، موجودی بهروزرسانی میشود.").waitFor();
    const origin = process.env.MAVLET_DONATION_ORIGIN ?? "https://daramet.com";
    expect((await callsOf("open_external")).map((c) => c.args)).toEqual([
      {
        url:
          `${origin}/mavlet?webintent&donate=120000&message=` +
          encodeURIComponent("شارژ کیف پول ماولت — کد شما: MV-1234 (لطفاً این پیام را تغییر ندهید)"),
      },
    ]);

    await dialog(page)
      .getByRole("button", { name: text("بررسی موجودی") })
      .click();
    await runUntil(page, page.locator("[data-credited=none]"));
    await page.clock.runFor(16_000);
    await fake.setAnswer(page, "api_get_wallet", walletOf(370000));
    await dialog(page)
      .getByRole("button", { name: text("بررسی موجودی", true) })
      .click();
    await runUntil(page, page.locator("[data-credited='']"));
    expect(await plain(page, "[data-credited]")).toBe(
      "موجودی شما شارژ شد۱۲۰٬۰۰۰ تومان به کیف پول شما اضافه شد. موجودی فعلی ۳۷۰٬۰۰۰ تومان است.",
    );
  });

  it("shows the payment code asked for while the screen's balance check cools down", async () => {
    const { page, callsOf } = await openWallet({}, { stoppedClock: true });
    await runUntil(page, page.locator("[data-transaction-row]"));
    await screen(page)
      .getByRole("button", { name: text("بررسی موجودی") })
      .click();
    await runUntil(page, toastOf(page, "موجودی بهروزرسانی شد."));
    await fake.hold(page, "api_get_payment_code");
    await screen(page)
      .getByRole("button", { name: text("افزایش موجودی", true) })
      .click();
    await button(page, "ادامه").click();
    await expect.poll(async () => (await callsOf("api_get_payment_code")).length).toBe(1);
    // The screen redraws its cooling label every 250 ms while the code is on its way.
    await page.clock.runFor(1_000);
    await fake.release(page, "api_get_payment_code", { code: "MV-1234" });
    await runUntil(page, page.locator("[data-payment-code=MV-1234]"));
    await runUntil(page, async () => button(page, "باز کردن صفحه پرداخت").isEnabled());
    expect(await plain(page, "[data-message]")).toContain("MV-1234");
  });

  it("keeps the code when going back, and starts afresh with a new code when opened again", async () => {
    const { page, callsOf } = await openWallet();
    await screen(page)
      .getByRole("button", { name: text("افزایش موجودی", true) })
      .click();
    await button(page, "۲۰۰٬۰۰۰ تومان").click();
    await button(page, "ادامه").click();
    await page.locator("[data-payment-code]").waitFor();
    await button(page, "← تغییر مبلغ").click();
    expect(await field(page).inputValue()).toBe("200000");
    await button(page, "ادامه").click();
    await page.locator("[data-payment-code]").waitFor();
    expect((await callsOf("api_get_payment_code")).length).toBe(1);

    await dialog(page)
      .locator("footer")
      .getByRole("button", { name: text("بستن", true) })
      .click();
    expect(await dialog(page).count()).toBe(0);
    await screen(page)
      .getByRole("button", { name: text("افزایش موجودی", true) })
      .click();
    expect(await amountShown(page)).toBe("۱۰۰٬۰۰۰ تومان");
    await button(page, "ادامه").click();
    await page.locator("[data-payment-code]").waitFor();
    expect((await callsOf("api_get_payment_code")).length).toBe(2);
  });

  it("offers a retry after a failed code and drops a code that arrives after the step was left", async () => {
    const { page, callsOf } = await openWallet({}, { errors: { api_get_payment_code: "network error" } });
    await screen(page)
      .getByRole("button", { name: text("افزایش موجودی", true) })
      .click();
    await button(page, "ادامه").click();
    await toastOf(page, "دریافت کد پرداخت ناموفق بود. دوباره تلاش کنید.").waitFor();
    expect(await button(page, "باز کردن صفحه پرداخت").isDisabled()).toBe(true);
    expect(await plain(page, "[data-message]")).toBe("…");
    await fake.setAnswer(page, "api_get_payment_code", { code: "MV-7" });
    await button(page, "تلاش دوباره").click();
    await page.locator("[data-payment-code=MV-7]").waitFor();

    // A fresh opening, whose code request is left behind.
    await page.keyboard.press("Escape");
    await fake.hold(page, "api_get_payment_code");
    await screen(page)
      .getByRole("button", { name: text("افزایش موجودی", true) })
      .click();
    await button(page, "ادامه").click();
    // Released only once the request has reached the core: a release before it would not hold it.
    await expect.poll(async () => (await callsOf("api_get_payment_code")).length).toBe(3);
    await button(page, "← تغییر مبلغ").click();
    await fake.release(page, "api_get_payment_code", { code: "LATE-1" });
    await button(page, "ادامه").click();
    await page.locator("[data-payment-code=MV-7]").waitFor();
    expect(await page.locator("[data-payment-code=LATE-1]").count()).toBe(0);
    expect((await callsOf("api_get_payment_code")).length).toBe(4);
  });

  it("reports a payment page that cannot be opened and offers no re-check", async () => {
    const { page } = await openWallet({}, { errors: { open_external: "io error: no browser" } });
    await screen(page)
      .getByRole("button", { name: text("افزایش موجودی", true) })
      .click();
    await button(page, "ادامه").click();
    await page.locator("[data-payment-code]").waitFor();
    await button(page, "باز کردن صفحه پرداخت").click();
    await toastOf(page, "باز کردن صفحه پرداخت ناموفق بود.").waitFor();
    expect(
      await dialog(page)
        .getByRole("button", { name: text("بررسی موجودی") })
        .count(),
    ).toBe(0);
  });

  it("closes on Escape and on the backdrop", async () => {
    const { page } = await openWallet();
    const topUp = screen(page).getByRole("button", { name: text("افزایش موجودی", true) });
    await topUp.click();
    await page.keyboard.press("Escape");
    expect(await dialog(page).count()).toBe(0);
    await topUp.click();
    await page.locator("[data-topup] > button[aria-label]").click({ position: { x: 10, y: 10 } });
    expect(await dialog(page).count()).toBe(0);
  });
});

describe("donation", () => {
  const field = (page: Page) => dialog(page).getByLabel(text("مبلغ حمایت (تومان)"));
  const submit = (page: Page) => button(page, "حمایت میکنم");

  async function openDonation(balance: number) {
    const opened = await openWallet({ api_get_wallet: walletOf(balance) });
    await opened.page.locator("[data-balance]").getByText(/[۱-۹]/).waitFor();
    await screen(opened.page)
      .getByRole("button", { name: text("حمایت", true) })
      .click();
    return opened;
  }

  it("takes whole thousands up to the balance, then thanks and refreshes the wallet", async () => {
    const { page, callsOf } = await openDonation(30000);
    expect(await button(page, "۲۰٬۰۰۰").isEnabled()).toBe(true);
    expect(await button(page, "۵۰٬۰۰۰").isDisabled()).toBe(true);
    for (const value of ["1500", "999", ""]) {
      await field(page).fill(value);
      expect(await submit(page).isDisabled()).toBe(true);
    }
    expect(await plain(page, "[data-donate-hint]")).toBe(
      "حداقل ۱٬۰۰۰ تومان و مضربی از آن — تا موجودی رند بماند.",
    );
    await field(page).fill("31000");
    await page.locator("[data-donate-hint=over]").waitFor();
    expect(await submit(page).isDisabled()).toBe(true);

    await button(page, "۲۰٬۰۰۰").click();
    expect(await field(page).inputValue()).toBe("20000");
    expect(await button(page, "۲۰٬۰۰۰").getAttribute("aria-pressed")).toBe("true");
    await submit(page).click();
    await toastOf(page, "از حمایت شما از ماولت صمیمانه سپاسگزاریم!").waitFor();
    expect((await callsOf("api_donate")).map((c) => c.args)).toEqual([{ amount: 20000 }]);
    expect((await callsOf("api_get_wallet")).length).toBe(2);
    await dialog(page).waitFor({ state: "detached" });
  });

  it("reads an amount typed in Persian or Arabic-Indic digits", async () => {
    const { page, callsOf } = await openDonation(30000);
    await field(page).fill("۲۵۰۰");
    expect(await submit(page).isDisabled()).toBe(true);
    await field(page).fill("٣١٠٠٠");
    await page.locator("[data-donate-hint=over]").waitFor();
    await field(page).fill("۲۰۰۰۰");
    expect(await button(page, "۲۰٬۰۰۰").getAttribute("aria-pressed")).toBe("true");
    await submit(page).click();
    await toastOf(page, "از حمایت شما از ماولت صمیمانه سپاسگزاریم!").waitFor();
    expect((await callsOf("api_donate")).map((c) => c.args)).toEqual([{ amount: 20000 }]);
  });

  it("allows the whole balance", async () => {
    const { page } = await openDonation(1000);
    await field(page).fill("1000");
    expect(await submit(page).isEnabled()).toBe(true);
    await field(page).fill("2000");
    expect(await submit(page).isDisabled()).toBe(true);
  });

  it("shows the service's message, or its own text, and stays open", async () => {
    const { page } = await openDonation(50000);
    await fake.setError(page, "api_donate", {
      code: "VALIDATION_FAILED",
      message: "کمترین مبلغ حمایت ۱۰٬۰۰۰ تومان است.",
    });
    await field(page).fill("5000");
    await submit(page).click();
    await toastOf(page, "کمترین مبلغ حمایت ۱۰٬۰۰۰ تومان است.").waitFor();
    await fake.setError(page, "api_donate", "network error");
    await submit(page).click();
    await toastOf(page, "ثبت حمایت ناموفق بود. دوباره تلاش کنید.").waitFor();
    expect(await field(page).inputValue()).toBe("5000");
    expect(await submit(page).isEnabled()).toBe(true);
  });
});

describe("transaction dialog", () => {
  it("shows a purchase with its order", async () => {
    const { page, callsOf } = await openWallet({
      api_get_wallet_transaction: {
        transaction: THREE[0],
        order: sampleOrder({
          id: "o-1",
          amount: money(30000),
          items: [
            {
              productId: "p-witcher",
              productTitle: "ویچر ۳",
              productTitleEn: "The Witcher 3",
              amount: money(30000),
            },
          ],
        }),
      },
    });
    await page.locator("[data-transaction-row=t3]").click();
    await dialog(page)
      .getByRole("heading", { name: text("خرید فارسیساز") })
      .waitFor();
    await dialog(page).getByText(text("اقلام این خرید")).waitFor();
    await dialog(page).getByText(text("فارسیساز The Witcher 3")).waitFor();
    const order = ((await dialog(page).locator("[data-order]").textContent()) ?? "").replace(/\u200c/g, "");
    expect(order).toMatch(/وضعیت سفارش.*پرداختشده/);
    expect(order).toMatch(/مبلغ کل سفارش.*۳۰٬۰۰۰ تومان/);
    expect(order).toMatch(/شناسه سفارش.*o-1/);
    expect(((await dialog(page).textContent()) ?? "").replace(/\u200c/g, "")).toMatch(/شماره پیگیری.*o-1/);
    expect((await callsOf("api_get_wallet_transaction")).map((c) => c.args)).toEqual([{ txnId: "t3" }]);
  });

  it("says when the order cannot be had, and asks for none for a top-up", async () => {
    const { page, callsOf } = await openWallet(
      {},
      { errors: { api_get_wallet_transaction: "network error" } },
    );
    await page.locator("[data-transaction-row=t3]").click();
    await dialog(page).getByText(text("جزئیات سفارش در دسترس نیست.")).waitFor();
    await page.keyboard.press("Escape");
    await page.locator("[data-transaction-row=t2]").click();
    await dialog(page)
      .getByRole("heading", { name: text("شارژ کیف پول") })
      .waitFor();
    expect(await dialog(page).locator("[data-order]").count()).toBe(0);
    expect(await dialog(page).getByText(text("شماره پیگیری")).count()).toBe(0);
    expect((await callsOf("api_get_wallet_transaction")).every((c) => c.args.txnId === "t3")).toBe(true);
  });
});
