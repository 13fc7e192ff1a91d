import { describe, expect, markPopupShown, popupAnnouncement, signIn, test, waitForFrame } from "./fixture";

const LAUNCHER_NEWS = "لانچر ماولت ۱.۲: نصب خودکار با پشتیبان‌گیری";

describe("announcements in the launcher's window", () => {
  test("opens an announcement from the bell, which then counts it as read", async ({ app }) => {
    await app.click("button", "اعلان‌ها — ۳ خوانده‌نشده");
    await app.click("link", LAUNCHER_NEWS);
    await app.waitForScreen("AnnouncementScreen");
    expect(await app.location()).toBe("/announcements/ann-launcher-1-2");
    await app.find({ role: "heading", name: LAUNCHER_NEWS });
    await app.waitForText("بازگردانی با یک کلیک");
    await app.find({ role: "button", name: "اعلان‌ها — ۲ خوانده‌نشده" });
  });

  test("pops the service's announcement up after sign-in, and its button opens the product", async ({
    launcher,
  }) => {
    await markPopupShown(launcher, false);
    await signIn(launcher);
    await waitForFrame(launcher);
    await launcher.find({ role: "heading", name: popupAnnouncement.title });
    await launcher.click("button", popupAnnouncement.button);
    await launcher.waitForScreen("ProductScreen");
    expect(await launcher.location()).toBe("/store/endless-nights");
    await launcher.waitForTextGone(popupAnnouncement.button);

    // Following the popup does not count as reading it: after a new start it is still unread.
    await launcher.restart();
    await waitForFrame(launcher);
    await launcher.find({ role: "button", name: "اعلان‌ها — ۳ خوانده‌نشده" });
  });
});
