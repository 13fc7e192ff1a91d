import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { sampleProduct, sampleUser } from "@mavlet/ui/contract/fixtures";
import { browserSuite, fake, text } from "./harness";

const { open } = browserSuite();
const signedIn = { auth_current_user: sampleUser() };
const unverified = { auth_current_user: sampleUser({ emailVerified: false }) };

const section = (page: Page, name: string) => page.locator(`[data-settings=${name}]`);
const button = (page: Page, label: string) => page.getByRole("button", { name: text(label, true) });
const toast = (page: Page, message: string) => page.getByText(text(message)).first().waitFor();

describe("e-mail verification", () => {
  it("is offered to an unverified user only", async () => {
    const { page } = await open({ path: "/settings", answers: signedIn });
    await section(page, "profile").waitFor();
    expect(await section(page, "verify").count()).toBe(0);
  });

  it("sends the link, then offers to send it again", async () => {
    const { page, callsOf } = await open({ path: "/settings", answers: unverified });
    const verify = section(page, "verify");
    expect(await verify.textContent()).toMatch(text("پیوند تأیید به maryam@example.com فرستاده میشود."));
    await button(page, "فرستادن پیوند تأیید").click();
    await toast(page, "پیوند تأیید به ایمیل شما فرستاده شد.");
    await button(page, "ارسال دوباره").waitFor();
    expect((await callsOf("auth_resend_verification"))[0]!.args).toEqual({});
    await fake.setAnswer(page, "auth_resend_verification", false);
    await button(page, "ارسال دوباره").click();
    await toast(page, "نشانی ایمیل شما از قبل تأیید شده است.");
  });

  it.each([
    [{ code: "RATE_LIMITED", message: "چند دقیقه صبر کنید." }, "چند دقیقه صبر کنید."],
    ["network error", "ارسال ایمیل ناموفق بود. کمی بعد دوباره تلاش کنید."],
  ])("names a failed send: %j", async (error, message) => {
    const { page } = await open({
      path: "/settings",
      answers: unverified,
      errors: { auth_resend_verification: error },
    });
    await button(page, "فرستادن پیوند تأیید").click();
    await toast(page, message);
    expect(await button(page, "فرستادن پیوند تأیید").count()).toBe(1);
  });

  it("opens the site's account page in the browser", async () => {
    const { page, callsOf } = await open({ path: "/settings", answers: unverified });
    await page.getByRole("link", { name: text("مدیریت در سایت") }).click();
    await expect
      .poll(async () => (await callsOf("open_external")).map((c) => c.args))
      .toEqual([{ url: "https://mavlet.ir/account/settings" }]);
  });
});

describe("profile", () => {
  it("saves a changed name only, trimmed, and the rail shows it", async () => {
    const { page, callsOf } = await open({
      path: "/settings",
      answers: { ...signedIn, auth_update_profile: sampleUser({ displayName: "سارا احمدی" }) },
    });
    const name = section(page, "profile").getByLabel(text("نام و نام خانوادگی"));
    const save = button(page, "ذخیره نام");
    expect(await name.inputValue()).toBe("مریم رضایی");
    expect(await save.isDisabled()).toBe(true);
    await name.fill("  مریم رضایی  ");
    expect(await save.isDisabled()).toBe(true);
    await name.fill("   ");
    expect(await save.isDisabled()).toBe(true);
    await name.fill("  سارا احمدی ");
    await save.click();
    await toast(page, "نام شما با موفقیت تغییر کرد.");
    expect((await callsOf("auth_update_profile"))[0]!.args).toEqual({ displayName: "سارا احمدی" });
    await page.locator("aside [data-user-name]").getByText("سارا احمدی").waitFor();
    expect(await save.isDisabled()).toBe(true);
    expect(await section(page, "profile").getByLabel(text("ایمیل")).isDisabled()).toBe(true);
  });

  it("keeps the typed name after a failure", async () => {
    const { page } = await open({
      path: "/settings",
      answers: signedIn,
      errors: { auth_update_profile: "network error" },
    });
    const name = section(page, "profile").getByLabel(text("نام و نام خانوادگی"));
    await name.fill("سارا");
    await button(page, "ذخیره نام").click();
    await toast(page, "تغییر نام ناموفق بود. دوباره تلاش کنید.");
    expect(await name.inputValue()).toBe("سارا");
  });
});

describe("password", () => {
  const fill = async (page: Page, current: string, next: string, repeat: string) => {
    const form = section(page, "password");
    await form.getByLabel(text("رمز عبور فعلی")).fill(current);
    await form.getByLabel(text("رمز عبور جدید", true)).fill(next);
    await form.getByLabel(text("تکرار رمز عبور جدید")).fill(repeat);
    await button(page, "تغییر رمز عبور").click();
  };

  it.each([
    ["", "abcdefgh", "abcdefgh", "همهی فیلدهای رمز عبور را پر کنید."],
    ["old-pass", "abcdefg", "abcdefg", "رمز عبور جدید باید حداقل ۸ نویسه باشد."],
    ["old-pass", "abcdefgh", "abcdefgi", "تکرار رمز عبور جدید مطابقت ندارد."],
  ])("refuses %j, %j, %j before any command", async (current, next, repeat, message) => {
    const { page, callsOf } = await open({ path: "/settings", answers: signedIn });
    await fill(page, current, next, repeat);
    await toast(page, message);
    expect(await callsOf("auth_change_password")).toEqual([]);
  });

  it("changes the password and empties the three fields", async () => {
    const { page, callsOf } = await open({ path: "/settings", answers: signedIn });
    await fill(page, "old-pass", "abcdefgh", "abcdefgh");
    await toast(page, "رمز عبور با موفقیت تغییر کرد.");
    expect((await callsOf("auth_change_password"))[0]!.args).toEqual({
      currentPassword: "old-pass",
      newPassword: "abcdefgh",
    });
    const values = await section(page, "password")
      .locator("input")
      .evaluateAll((els) => els.map((e) => (e as HTMLInputElement).value));
    expect(values).toEqual(["", "", ""]);
  });

  it("shows the service's refusal and keeps the fields", async () => {
    const { page } = await open({
      path: "/settings",
      answers: signedIn,
      errors: { auth_change_password: { code: "AUTH_INVALID", message: "رمز عبور فعلی درست نیست." } },
    });
    await fill(page, "wrong", "abcdefgh", "abcdefgh");
    await toast(page, "رمز عبور فعلی درست نیست.");
    expect(await section(page, "password").getByLabel(text("رمز عبور فعلی")).inputValue()).toBe("wrong");
  });
});

describe("visual effects", () => {
  // A machine whose WebGL does not perform well: the probe turns the effects off.
  const weak = `(() => {
    const original = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (kind, options) {
      return kind === "webgl" ? null : original.call(this, kind, options);
    };
  })();`;
  const switchOf = (page: Page) =>
    section(page, "effects").getByRole("switch", { name: text("جلوههای بصری") });
  const note = (page: Page) => section(page, "effects").locator("[data-effects-note]");
  const stored = (page: Page) => page.evaluate(() => localStorage.getItem("mavlet-effects"));

  it("explains effects the probe turned off, and turning them on is the user's choice from then on", async () => {
    const { page } = await open({ path: "/settings", answers: signedIn, initScript: weak });
    expect(await switchOf(page).getAttribute("aria-checked")).toBe("false");
    expect(await note(page).textContent()).toMatch(text("روی این سیستم گرافیک آنبورد تشخیص داده شد"));
    await switchOf(page).click();
    expect(await switchOf(page).getAttribute("aria-checked")).toBe("true");
    expect(await page.evaluate(() => document.documentElement.getAttribute("data-effects"))).toBeNull();
    expect(JSON.parse((await stored(page))!).state).toEqual({ choice: "full" });
    expect(await note(page).textContent()).toMatch(text("خاموش کردن جلوهها مصرف پردازنده"));
  });

  it("turns a stored full choice off", async () => {
    const { page } = await open({
      path: "/settings",
      answers: signedIn,
      initScript: weak,
      storage: { "mavlet-effects": JSON.stringify({ state: { choice: "full" }, version: 0 }) },
    });
    expect(await switchOf(page).getAttribute("aria-checked")).toBe("true");
    expect(await note(page).textContent()).toMatch(text("خاموش کردن جلوهها مصرف پردازنده"));
    await switchOf(page).click();
    expect(await page.evaluate(() => document.documentElement.getAttribute("data-effects"))).toBe("lite");
    expect(JSON.parse((await stored(page))!).state).toEqual({ choice: "lite" });
    // Off by the user's own hand: no word of the probe.
    expect(await note(page).textContent()).toMatch(text("خاموش کردن جلوهها مصرف پردازنده"));
  });
});

describe("launcher update section", () => {
  it("looks quietly on opening: the version is ready, but no dialog opens by itself", async () => {
    const { page, callsOf } = await open({
      path: "/settings",
      answers: {
        ...signedIn,
        update_check: {
          available: true,
          currentVersion: "1.2.0",
          version: "1.3.0",
          notes: null,
          pubDate: null,
        },
      },
    });
    const update = section(page, "update");
    await update.locator("[data-update-ready]").waitFor();
    expect(await update.locator("[data-installed-version]").textContent()).toBe("1.2.0");
    expect(await update.textContent()).toMatch(text("نسخهی 1.3.0 آمادهی نصب است."));
    expect(await callsOf("update_check")).toHaveLength(1);
    expect(await page.locator("[data-update-dialog]").count()).toBe(0);
    await page.locator("[data-update-chip]").waitFor();
  });

  it("says the launcher is up to date, and names a failed manual check", async () => {
    const { page } = await open({ path: "/settings", answers: signedIn });
    const update = section(page, "update");
    await update.getByText(text("لانچر شما بهروز است.")).waitFor();
    await fake.setError(page, "update_check", "upstream error: update check failed: offline");
    await button(page, "بررسی بهروزرسانی").click();
    await update.getByRole("alert").getByText(text("بررسی بهروزرسانی ناموفق بود.")).waitFor();
    // The answer of the last good check still stands.
    expect(await update.textContent()).toMatch(text("لانچر شما بهروز است."));
  });

  it("names the installed version when the update check cannot reach the service", async () => {
    const { page, callsOf } = await open({
      path: "/settings",
      answers: {
        ...signedIn,
        api_support_diagnostics: {
          launcherVersion: "1.2.7",
          os: "linux",
          arch: "x86_64",
          webviewVersion: "",
        },
      },
      errors: { update_check: "upstream error: update check failed: offline" },
    });
    const update = section(page, "update");
    await expect.poll(async () => (await callsOf("update_check")).length).toBeGreaterThan(0);
    await expect.poll(() => update.locator("[data-installed-version]").textContent()).toBe("1.2.7");
  });

  it("opens the dialog from a manual check even for a version put off", async () => {
    const { page } = await open({
      path: "/settings",
      storage: { "mavlet.update.dismissed": "1.3.0" },
      answers: signedIn,
    });
    await section(page, "update").getByText(text("لانچر شما بهروز است.")).waitFor();
    await fake.setAnswer(page, "update_check", {
      available: true,
      currentVersion: "1.2.0",
      version: "1.3.0",
      notes: null,
      pubDate: null,
    });
    await button(page, "بررسی بهروزرسانی").click();
    await page.locator("[data-update-dialog]").waitFor();
  });
});

describe("information pages", () => {
  it.each([
    ["/about", "AboutScreen", "متن"],
    ["/terms", "TermsScreen", "متن شرایط"],
  ])("%s shows the service's text with its date", async (path, name, body) => {
    const { page } = await open({ path, answers: signedIn });
    const screen = page.locator(`[data-screen=${name}]`);
    await screen.locator(".markdown").getByText(body, { exact: true }).waitFor();
    expect(await screen.textContent()).toMatch(text("آخرین بهروزرسانی: ۱۱ اسفند ۱۴۰۲"));
  });

  it("links the about page to support and the terms back to the store", async () => {
    const { page } = await open({ path: "/about", answers: signedIn });
    await page.getByRole("link", { name: text("سؤالی دارید؟") }).click();
    await page.locator("[data-screen=SupportScreen]").waitFor();
    const terms = await open({
      path: "/terms",
      answers: signedIn,
      errors: { api_get_install_terms: "network error" },
    });
    await terms.page.getByText(text("دریافت این صفحه ناموفق بود")).waitFor();
    await terms.page.getByRole("link", { name: text("بازگشت به فروشگاه") }).click();
    await terms.page.locator("[data-screen=StoreScreen]").waitFor();
  });
});

describe("favourites", () => {
  const favorite = (id: string, titleEn: string) => ({
    ...sampleProduct({ id, titleEn }),
    favoritedAt: "2024-03-01T08:00:00Z",
  });

  it("shows placeholders, then a card for each favourite in the list's order", async () => {
    const { page } = await open({
      path: "/favorites",
      answers: {
        ...signedIn,
        api_get_favorites: { items: [favorite("p-b", "Beta"), favorite("p-a", "Alpha")] },
      },
      hold: ["api_get_favorites"],
    });
    const screen = page.locator("[data-screen=FavoritesScreen]");
    await screen.locator("[data-loading] .skeleton").nth(5).waitFor();
    await fake.release(page, "api_get_favorites", {
      items: [favorite("p-b", "Beta"), favorite("p-a", "Alpha")],
    });
    await screen.locator("[data-product-card]").nth(1).waitFor();
    expect(
      await screen
        .locator("[data-product-card]")
        .evaluateAll((els) => els.map((e) => e.getAttribute("data-product-card"))),
    ).toEqual(["p-b", "p-a"]);
    await screen.getByRole("link", { name: text("فارسیساز Alpha") }).click();
    await page.locator("[data-screen=ProductScreen]").waitFor();
    expect(new URL(page.url()).pathname).toBe("/store/p-a");
  });

  it.each([
    [{ items: [] }, "هنوز چیزی اینجا نیست"],
    [{ items: null }, "دریافت علاقهمندیها ناموفق بود"],
  ])("shows its own state for %j", async (answer, title) => {
    const { page } = await open({ path: "/favorites", answers: { ...signedIn, api_get_favorites: answer } });
    await page.getByText(text(title)).waitFor();
    expect(await page.locator("[data-product-card]").count()).toBe(0);
  });
});
