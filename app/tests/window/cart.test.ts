import { describe, expect, test } from "./fixture";

/** A paid pack the demo account does not own, and what the demo wallet holds before and after. */
const PACK = { id: "desert-shadows", titleEn: "Shadows of the Dunes" };
const BALANCE_BEFORE = "۴۴۵٬۰۰۰";
const BALANCE_AFTER = "۳۲۵٬۰۰۰";

describe("the cart in the launcher's window", () => {
  test("adds a pack from its card, buys it from the wallet and finds it in the library", async ({ app }) => {
    await app.find({ text: BALANCE_BEFORE, within: "header" });

    await app.click("link", "فروشگاه");
    await app.waitForScreen("StoreScreen");
    await app.click("button", "افزودن به سبد خرید", `[data-product-card="${PACK.id}"]`);
    await app.find({ text: "۱", within: "header" });

    await app.click("button", "سبد خرید");
    const drawer = '[role="dialog"]';
    await app.find({ text: PACK.titleEn, within: drawer });
    // The purchase waits for the terms to be accepted, as a user ticks the box.
    await app.clickLabel("شرایط و ضوابط را خوانده‌ام و می‌پذیرم.");
    await app.click("button", "تکمیل خرید (پرداخت از کیف پول)", drawer);
    await app.waitForText("خرید با موفقیت انجام شد.");

    // The service charged the wallet: the top bar follows without a reload.
    await app.find({ text: BALANCE_AFTER, within: "header" });

    await app.click("link", "کتابخانه");
    await app.waitForScreen("LibraryScreen");
    await app.find({ text: `فارسی‌ساز ${PACK.titleEn}`, within: "main" });
    expect(await app.location()).toBe("/library");
  });
});
