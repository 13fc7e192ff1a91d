import { Key } from "selenium-webdriver";
import { describe, expect, markPopupShown, popupAnnouncement, signIn, test, waitForFrame } from "./fixture";

const LAUNCHER_NEWS = "لانچر ماولت ۱.۲: نصب خودکار با پشتیبان‌گیری";

/** Runs in the page: whether the announcement popup is on screen. */
const POPUP_SHOWN_SCRIPT = `return document.querySelector("[data-announcement-popup]") !== null;`;

/**
 * Runs in the page: fills its local storage to the webview's quota, halving the entry until not even
 * one more letter fits, as on a machine whose storage is full; answers whether a write now fails.
 */
const FILL_STORAGE_SCRIPT = `
let size = 1 << 20;
for (let i = 0; size >= 1; ) {
  try {
    localStorage.setItem("__full" + i, "x".repeat(size));
    i += 1;
  } catch {
    size = Math.floor(size / 2);
  }
}
try {
  localStorage.setItem("__probe", "[]");
  return false;
} catch {
  return true;
}
`;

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

  test("closes the popup for good and counts opened announcements as read when storage is full", async ({
    launcher,
  }) => {
    await markPopupShown(launcher, false);
    expect(await launcher.session.executeScript<boolean>(FILL_STORAGE_SCRIPT)).toBe(true);
    await signIn(launcher);
    await waitForFrame(launcher);
    await launcher.find({ role: "heading", name: popupAnnouncement.title });
    await launcher.session.actions().sendKeys(Key.ESCAPE).perform();
    await launcher.session.wait(
      async () => !(await launcher.session.executeScript<boolean>(POPUP_SHOWN_SCRIPT)),
      15_000,
      "the popup did not close",
      100,
    );

    await launcher.click("button", "اعلان‌ها — ۳ خوانده‌نشده");
    await launcher.click("link", LAUNCHER_NEWS);
    await launcher.waitForScreen("AnnouncementScreen");
    await launcher.find({ role: "button", name: "اعلان‌ها — ۲ خوانده‌نشده" });
    await launcher.click("link", "صفحه اصلی");
    await launcher.waitForScreen("HomeScreen");
    expect(await launcher.session.executeScript<boolean>(POPUP_SHOWN_SCRIPT)).toBe(false);
  });
});
