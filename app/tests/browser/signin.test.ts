import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { sampleUser } from "@mavlet/ui/contract/fixtures";
import { fake, text, browserSuite, toastOf } from "./harness";

const { open } = browserSuite();

const email = (page: Page) => page.getByLabel(text("ایمیل"), { exact: true });
const password = (page: Page) => page.getByLabel(text("رمز عبور"));
const submit = (page: Page, label: string) => page.getByRole("button", { name: text(label, true) });
const toast = toastOf;

async function signInForm(page: Page, address: string, secret: string) {
  await email(page).fill(address);
  await password(page).fill(secret);
  await submit(page, "ورود").click();
}

describe("sign-in", () => {
  it("signs in without a second factor and shows the application", async () => {
    const { page, callsOf } = await open();
    await signInForm(page, "maryam@example.com", "demo-pass");
    await toast(page, "خوش آمدید!").waitFor();
    await page.locator("[data-screen=HomeScreen]").waitFor();
    expect(await callsOf("auth_login")).toEqual([
      { cmd: "auth_login", args: { args: { email: "maryam@example.com", password: "demo-pass" } } },
    ]);
    expect(await page.locator("[data-user-name]").textContent()).toBe("مریم رضایی");
  });

  it("refuses a password of blanks without sending anything", async () => {
    const { page, callsOf } = await open();
    await signInForm(page, "maryam@example.com", "   ");
    await toast(page, "ایمیل و رمز عبور را وارد کنید.").waitFor();
    expect(await callsOf("auth_login")).toEqual([]);
  });

  it("shows the service's message, or its own text for a technical failure", async () => {
    const { page } = await open({
      errors: { auth_login: { code: "ACCOUNT_LOCKED", message: "حساب شما قفل شده است." } },
    });
    await signInForm(page, "maryam@example.com", "pw");
    await toast(page, "حساب شما قفل شده است.").waitFor();
    await fake.setError(page, "auth_login", "network error");
    await submit(page, "ورود").click();
    await toast(page, "ورود ناموفق بود. ایمیل یا رمز عبور نادرست است.").waitFor();
    expect(await page.getByText("network error").count()).toBe(0);
  });

  it("lets the e-mail type alone judge the address in sign-in mode", async () => {
    const { page, callsOf } = await open();
    await signInForm(page, "maryam@localhost", "pw");
    await page.locator("[data-screen=HomeScreen]").waitFor();
    expect((await callsOf("auth_login")).length).toBe(1);
  });

  it("says in Persian that an address is not one, instead of the webview's own bubble", async () => {
    const { page, callsOf } = await open();
    await signInForm(page, "maryam", "pw");
    await toast(page, "ایمیل را کامل وارد کنید (مثلاً name@gmail.com)").waitFor();
    expect(await email(page).evaluate((el) => el === document.activeElement)).toBe(true);
    expect(await callsOf("auth_login")).toEqual([]);
  });

  it("opens the forgot-password page outside the launcher", async () => {
    const { page, callsOf } = await open();
    await page.getByRole("link", { name: text("رمز عبورتان را فراموش کردهاید؟") }).click();
    await expect
      .poll(() => callsOf("open_external"))
      .toEqual([{ cmd: "open_external", args: { url: "https://mavlet.ir/account/forgot" } }]);
  });
});

describe("second factor", () => {
  const mfa = { auth_login: { status: "mfaRequired", mfaToken: "mfa-token-1" } };
  const codeField = (page: Page) => page.getByLabel(text("کد تأیید"));

  it("asks for the code, clears the password and completes the sign-in", async () => {
    const { page, callsOf } = await open({ answers: mfa });
    await signInForm(page, "maryam@example.com", "pw");
    await page.getByRole("heading", { name: text("تأیید دومرحلهای") }).waitFor();
    await submit(page, "تأیید و ورود").click();
    await toast(page, "کد تأیید را وارد کنید.").waitFor();
    await codeField(page).fill("  123456 ");
    await submit(page, "تأیید و ورود").click();
    await page.locator("[data-screen=HomeScreen]").waitFor();
    expect(await callsOf("auth_login_totp")).toEqual([
      { cmd: "auth_login_totp", args: { args: { mfaToken: "mfa-token-1", code: "123456" } } },
    ]);
    const stored = await page.evaluate(() => JSON.stringify({ ...localStorage }));
    expect(stored).not.toContain("mfa-token-1");
  });

  it.each([
    ["Persian", "۱۲۳۴۵۶"],
    ["Arabic-Indic", "١٢٣٤٥٦"],
  ])("sends a code typed in %s digits as its ASCII digits", async (_keyboard, typed) => {
    const { page, callsOf } = await open({ answers: mfa });
    await signInForm(page, "maryam@example.com", "pw");
    await codeField(page).fill(typed);
    await submit(page, "تأیید و ورود").click();
    await page.locator("[data-screen=HomeScreen]").waitFor();
    expect(await callsOf("auth_login_totp")).toEqual([
      { cmd: "auth_login_totp", args: { args: { mfaToken: "mfa-token-1", code: "123456" } } },
    ]);
  });

  it("keeps the form for a wrong code and returns to sign-in when the token has expired", async () => {
    const { page } = await open({
      answers: mfa,
      errors: { auth_login_totp: { code: "MFA_INVALID", message: "کد نادرست است." } },
    });
    await signInForm(page, "maryam@example.com", "pw");
    await codeField(page).fill("000000");
    await submit(page, "تأیید و ورود").click();
    await toast(page, "کد نادرست است.").waitFor();
    expect(await codeField(page).inputValue()).toBe("000000");

    await fake.setError(page, "auth_login_totp", {
      code: "AUTH_INVALID",
      message: "نشست ورود منقضی شده است.",
    });
    await submit(page, "تأیید و ورود").click();
    await toast(page, "نشست ورود منقضی شده است.").waitFor();
    await page.getByRole("heading", { name: text("ورود به حساب") }).waitFor();
    expect(await password(page).inputValue()).toBe("");
    expect(await email(page).inputValue()).toBe("maryam@example.com");
  });

  it("goes back to an empty sign-in form", async () => {
    const { page } = await open({ answers: mfa });
    await signInForm(page, "maryam@example.com", "pw");
    await page.getByRole("button", { name: text("بازگشت به صفحهٔ ورود") }).click();
    await page.getByRole("heading", { name: text("ورود به حساب") }).waitFor();
    expect(await password(page).inputValue()).toBe("");
  });
});

describe("registration", () => {
  async function toRegistration(page: Page) {
    await page.getByRole("button", { name: text("ثبتنام کنید") }).click();
    await page.getByRole("heading", { name: text("ساخت حساب جدید") }).waitFor();
  }

  it("stops an address without a dot in its domain before anything is sent, and says so in Persian", async () => {
    const { page, callsOf } = await open();
    await toRegistration(page);
    await page.getByLabel(text("نام و نام خانوادگی")).fill("مریم");
    await email(page).fill("maryam@localhost");
    await password(page).fill("secret-1");
    await submit(page, "ثبتنام").click();
    expect(await email(page).evaluate((el: HTMLInputElement) => el.validity.patternMismatch)).toBe(true);
    // The field's own example, instead of the webview's bubble.
    await toast(page, "ایمیل را کامل وارد کنید (مثلاً name@gmail.com)").waitFor();
    expect(await callsOf("auth_register")).toEqual([]);
  });

  it("asks for a name", async () => {
    const { page, callsOf } = await open();
    await toRegistration(page);
    await email(page).fill("maryam@example.com");
    await password(page).fill("secret-1");
    await submit(page, "ثبتنام").click();
    await toast(page, "نام خود را وارد کنید.").waitFor();
    expect(await callsOf("auth_register")).toEqual([]);
  });

  it.each([
    [true, "پیوند تأیید به"],
    [false, "ساخته شد، اما ارسال پیوند تأیید انجام نشد. با پشتیبانی تماس بگیرید."],
  ])(
    "creates the account (link sent: %s) and returns to sign-in with the address kept",
    async (sent, line) => {
      const { page, callsOf } = await open({
        answers: { auth_register: { email: "maryam@example.com", verificationSent: sent } },
      });
      await toRegistration(page);
      await page.getByLabel(text("نام و نام خانوادگی")).fill("  مریم رضایی ");
      await email(page).fill("maryam@example.com");
      await password(page).fill("secret-1");
      await submit(page, "ثبتنام").click();
      await page.getByRole("heading", { name: text("حساب شما ساخته شد") }).waitFor();
      await page.getByText(text(line)).waitFor();
      expect(await callsOf("auth_register")).toEqual([
        {
          cmd: "auth_register",
          args: { args: { email: "maryam@example.com", password: "secret-1", displayName: "مریم رضایی" } },
        },
      ]);
      await page.getByRole("button", { name: text("رفتن به صفحهٔ ورود") }).click();
      await page.getByRole("heading", { name: text("ورود به حساب") }).waitFor();
      expect(await email(page).inputValue()).toBe("maryam@example.com");
      expect(await password(page).inputValue()).toBe("");
    },
  );

  it("keeps what was typed when switching between the two modes", async () => {
    const { page } = await open();
    await email(page).fill("maryam@example.com");
    await toRegistration(page);
    expect(await email(page).inputValue()).toBe("maryam@example.com");
  });
});

describe("session changes racing the start-up check", () => {
  it("keeps a user who signed in before the check answered", async () => {
    const { page } = await open({ hold: ["auth_current_user"], runningClock: true });
    // The check never answers: the sign-in screen comes once the launcher stops waiting for it.
    await page.clock.fastForward(6_100);
    await page.getByRole("heading", { name: text("ورود به حساب") }).waitFor();
    await signInForm(page, "maryam@example.com", "pw");
    await page.locator("[data-screen=HomeScreen]").waitFor();
    await fake.release(page, "auth_current_user", null);
    await page.waitForTimeout(200);
    expect(await page.locator("[data-screen=HomeScreen]").count()).toBe(1);
  });

  it("does not bring back a user who signed out before the check answered", async () => {
    const { page } = await open({ hold: ["auth_current_user"], runningClock: true });
    // The check never answers: the sign-in screen comes once the launcher stops waiting for it.
    await page.clock.fastForward(6_100);
    await page.getByRole("heading", { name: text("ورود به حساب") }).waitFor();
    await signInForm(page, "maryam@example.com", "pw");
    await page.getByRole("button", { name: text("خروج از حساب") }).click();
    await page.getByRole("heading", { name: text("ورود به حساب") }).waitFor();
    await fake.release(page, "auth_current_user", sampleUser());
    await page.waitForTimeout(200);
    expect(await page.locator("[data-screen=LoginScreen]").count()).toBe(1);
  });
});
