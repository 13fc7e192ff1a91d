import { describe, expect, test } from "./fixture";

const DIALOG_TITLE = "نسخه‌ی جدید لانچر آماده است";

describe("the launcher's update offer in its window", () => {
  // The launcher's service address is the release host over TLS; nothing else of the service
  // answers there, so the roads stay on the sign-in screen, where the update check runs too.
  test.override({ desktopOptions: { updater: true } });

  test("offers the newer release the service publishes, shortly after start", async ({ launcher }) => {
    await launcher.find({ role: "heading", name: "ورود به حساب" });
    await launcher.find({ role: "heading", name: DIALOG_TITLE });
    await launcher.waitForText("نسخه‌ی 1.3.0 منتشر شد");
    await launcher.waitForText("نسخه‌ی فعلی شما 1.2.0");
    await launcher.find({ role: "heading", name: "نسخه‌ی ۱٫۳٫۰" });
    await launcher.waitForText("به‌روزرسانی خودکار لانچر");
    await launcher.find({ role: "button", name: "به‌روزرسانی و راه‌اندازی مجدد" });

    await launcher.click("button", "فعلاً نه");
    await launcher.waitForTextGone(DIALOG_TITLE);
    const dismissed = await launcher.session.executeScript<string | null>(
      "return localStorage.getItem('mavlet.update.dismissed')",
    );
    expect(dismissed).toBe("1.3.0");
  });
});
