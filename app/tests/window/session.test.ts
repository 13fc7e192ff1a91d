import { accounts, describe, expect, signIn, test, waitForFrame } from "./fixture";

describe("signing in and out in the launcher's window", () => {
  test("signs in with the demo account and shows the home screen in the frame", async ({ launcher }) => {
    await launcher.find({ role: "heading", name: "ورود به حساب" });
    await signIn(launcher, accounts.demo);
    await waitForFrame(launcher);
    await launcher.waitForScreen("HomeScreen");
    expect(await launcher.location()).toBe("/");
    await launcher.waitForText(accounts.demo.name);
    await launcher.waitForText("خوش آمدید!");
  });

  test("signs in with the second factor", async ({ launcher }) => {
    await signIn(launcher, accounts.mfa);
    await launcher.find({ role: "heading", name: "تأیید دومرحله‌ای" });
    await launcher.type("کد تأیید", accounts.mfa.code);
    await launcher.click("button", "تأیید و ورود");
    await waitForFrame(launcher);
    await launcher.waitForScreen("HomeScreen");
    await launcher.waitForText(accounts.mfa.name);
  });

  test("signs in with the second-factor code typed on a Persian keyboard", async ({ launcher }) => {
    await signIn(launcher, accounts.mfa);
    await launcher.find({ role: "heading", name: "تأیید دومرحله‌ای" });
    await launcher.type("کد تأیید", "۱۲۳۴۵۶");
    await launcher.click("button", "تأیید و ورود");
    await waitForFrame(launcher);
    await launcher.waitForScreen("HomeScreen");
    await launcher.waitForText(accounts.mfa.name);
  });

  test("says in Persian what is wrong with an address, and keeps the form", async ({ launcher }) => {
    await launcher.click("button", "ثبت‌نام کنید");
    await launcher.type("نام و نام خانوادگی", "مریم");
    await launcher.type("ایمیل", "maryam@localhost");
    await launcher.type("رمز عبور", "secret-1");
    await launcher.click("button", "ثبت‌نام");
    await launcher.waitForText("ایمیل را کامل وارد کنید (مثلاً name@gmail.com)");
    await launcher.find({ role: "heading", name: "ساخت حساب جدید" });
    // The cursor is back in the field to mend.
    expect(
      await launcher.session.executeScript<boolean>("return document.activeElement.name === 'email'"),
    ).toBe(true);
  });

  test("restores the session from the keyring when started again", async ({ app }) => {
    await app.restart();
    await waitForFrame(app);
    await app.waitForScreen("HomeScreen");
    await app.waitForText(accounts.demo.name);
    expect(await app.text()).not.toContain("ورود به حساب");
  });

  test("signs out to the sign-in screen, and a new start stays signed out", async ({ app }) => {
    await app.click("button", "خروج از حساب");
    await app.find({ role: "heading", name: "ورود به حساب" });
    await app.waitForText("از حساب خود خارج شدید.");
    await app.restart();
    await app.find({ role: "heading", name: "ورود به حساب" });
    expect(await app.location()).toBe("/");
  });

  test("keeps a deep address across a reload", async ({ app }) => {
    await app.click("link", "کتابخانه");
    await app.waitForScreen("LibraryScreen");
    expect(await app.location()).toBe("/library");
    await app.reload();
    await app.waitForScreen("LibraryScreen");
    await waitForFrame(app);
    expect(await app.location()).toBe("/library");
  });
});
