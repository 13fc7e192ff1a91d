import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { describe, expect, test } from "./fixture";
import { plain } from "./launcher";

const SENT_LOG = "launcher: the game closes at the second loading screen\nexit code 3\n";

describe("support in the launcher's window", () => {
  test("opens a ticket with an attachment picked from disk, and saves the attachment back", async ({
    app,
  }) => {
    const { home } = app.desktop.info;
    const picked = `${home}/crash-log.txt`;
    writeFileSync(picked, SENT_LOG);

    await app.click("link", "پشتیبانی");
    await app.waitForScreen("SupportScreen");
    await app.click("link", "تیکت جدید");
    await app.waitForScreen("NewTicketScreen");
    await app.click("button", "حساب کاربری");
    await app.type("عنوان کوتاه — مثلاً: بعد از نصب، بازی باز نمی‌شود", "بازی بعد از ورود بسته می‌شود");
    await app.type(
      "هرچی می‌تونی توضیح بده: چه کاری کردی، چی دیدی، چه پیام خطایی گرفتی. اسکرین‌شات خیلی کمک می‌کنه.",
      "گزارش لانچر پیوست است.",
    );

    app.pickFile(picked);
    await app.click("button", "پیوست");
    // The chip of the uploaded file, with its size as the service measured it.
    await app.find({ role: "button", name: "حذف crash-log.txt" });
    await app.waitForText(`${SENT_LOG.length} بایت`);
    await app.click("button", "ثبت تیکت");

    await app.waitForScreen("TicketScreen");
    expect(await app.location()).toMatch(/^\/support\/[^/]+$/);
    await app.waitForText("بازی بعد از ورود بسته می‌شود");
    await app.waitForText("گزارش لانچر پیوست است.");
    expect((await app.toasts()).map(plain)).toContain(plain("تیکت ثبت شد؛ به‌زودی جواب می‌دیم."));

    // The attachment in the conversation, saved through the save dialog into a folder of the user.
    const folder = `${home}/saved/`;
    mkdirSync(folder);
    app.saveTo(folder);
    await app.click("button", "crash-log.txt");
    await app.waitForText("فایل ذخیره شد.");
    expect(readFileSync(`${folder}crash-log.txt`, "utf8")).toBe(SENT_LOG);

    // The list shows the new ticket waiting for the support team.
    await app.click("link", "بازگشت به تیکت‌ها");
    await app.waitForScreen("SupportScreen");
    await app.waitForText("بازی بعد از ورود بسته می‌شود");
    await app.waitForText("در انتظار پاسخ پشتیبانی");
  });

  test("opens a ticket about a product from its page's report link, the topic and the product chosen", async ({
    app,
  }) => {
    await app.go("/store/demo-game");
    await app.waitForScreen("ProductScreen");
    await app.click("link", "گزارش مشکل");
    await app.waitForScreen("NewTicketScreen");
    expect(await app.location()).toBe("/support/new?topic=product-issue&productId=demo-game");
    const topic = await app.find({ role: "button", name: "گزارش مشکل فارسی‌ساز" });
    expect(await topic.getAttribute("aria-pressed")).toBe("true");
    // The product is chosen: its card with the button that clears it, and the third step.
    await app.find({ role: "button", name: "انتخاب دیگری" });
    await app.waitForText("۳. شرح مشکل");
    await app.type("عنوان کوتاه — مثلاً: بعد از نصب، بازی باز نمی‌شود", "فونت منو بریده است");
    await app.type(
      "هرچی می‌تونی توضیح بده: چه کاری کردی، چی دیدی، چه پیام خطایی گرفتی. اسکرین‌شات خیلی کمک می‌کنه.",
      "نوشته‌های منوی اصلی نصفه دیده می‌شوند.",
    );
    await app.click("button", "ثبت تیکت");
    await app.waitForScreen("TicketScreen");
    await app.waitForText("فونت منو بریده است");
    await app.waitForText("گزارش مشکل فارسی‌ساز");
  });
});
