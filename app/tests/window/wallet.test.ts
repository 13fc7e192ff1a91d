import { describe, expect, test } from "./fixture";
import type { Launcher } from "./launcher";

/** From the top bar's balance to the wallet screen, with the demo wallet's balance counted up. */
async function openWallet(app: Launcher): Promise<void> {
  await app.click("link", "مشاهده کیف پول");
  await app.waitForScreen("WalletScreen");
  await app.find({ text: "۴۴۵٬۰۰۰", within: "[data-balance]" });
}

describe("the wallet in the launcher's window", () => {
  test("opens from the top bar's balance with the balance and its history, page by page", async ({ app }) => {
    await openWallet(app);
    expect(await app.location()).toBe("/wallet");
    await app.find({ text: "۱۲ تراکنش" });

    // Newest first: the last donation heads the first of two pages.
    await app.find({ text: "صفحه ۱ از ۲", within: "[data-paging]" });
    await app.find({ text: "−۱۷۱٬۰۰۰", within: "[data-history] li:first-child" });
    await app.find({ text: "حمایت از ماولت", within: "[data-history] li:first-child" });

    await app.click("button", "قدیمی‌تر");
    await app.find({ text: "صفحه ۲ از ۲", within: "[data-paging]" });
    await app.find({ text: "انتقال موجودی قدیمی", within: "[data-history]" });

    // A purchase opens with its order, fetched from the service.
    await app.click("button", "خرید فارسی‌ساز", "[data-history]");
    await app.find({ text: "اقلام این خرید", within: '[role="dialog"]' });
    await app.find({ text: "شناسه سفارش", within: '[role="dialog"]' });
    await app.find({ text: "ord_2201", within: '[role="dialog"]' });
  });

  test("shows the payment code of a top-up asked for while the balance check cools down", async ({ app }) => {
    await openWallet(app);
    await app.click("button", "بررسی موجودی", "[data-balance-card]");
    await app.waitForText("موجودی به‌روزرسانی شد.");
    // From here on the screen counts the cool-down down, redrawing four times a second.
    await app.find({ role: "button", name: "بررسی موجودی (", within: "[data-balance-card]" });
    await app.click("button", "افزایش موجودی", "[data-balance-card]");
    await app.click("button", "ادامه", '[role="dialog"]');
    await app.find({ text: "MVL-", within: "[data-payment-code]" });
    const open = await app.find({ role: "button", name: "باز کردن صفحه پرداخت" });
    await app.session.wait(() => open.isEnabled(), 15_000, "the payment page's button stayed busy", 100);
    await app.find({ text: "کد شما: MVL-", within: "[data-message]" });
    // Still within the cool-down: the code came while the screen was redrawing.
    await app.find({ role: "button", name: "بررسی موجودی (", within: "[data-balance-card]" });
  });

  test("gives the smallest donation the dialog offers", async ({ app }) => {
    await openWallet(app);
    await app.click("button", "حمایت", "[data-balance-card]");
    await app.waitForText("حداقل ۱٬۰۰۰ تومان و مضربی از آن");
    await app.type("مبلغ حمایت (تومان)", "1000");
    await app.click("button", "حمایت می‌کنم", '[role="dialog"]');
    await app.waitForText("از حمایت شما از ماولت صمیمانه سپاسگزاریم!");
    await app.find({ text: "۴۴۴٬۰۰۰", within: "[data-balance]" });
  });
});
