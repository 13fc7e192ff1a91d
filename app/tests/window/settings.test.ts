import { accounts, describe, expect, test } from "./fixture";
import { type Launcher, plain } from "./launcher";

/** The rail's text: the menu and the signed-in user's name. */
async function railText(app: Launcher): Promise<string> {
  return plain(await app.session.executeScript<string>("return document.querySelector('aside').innerText"));
}

describe("settings in the launcher's window", () => {
  test("changes the profile name, and the rail shows the new one", async ({ app }) => {
    expect(await railText(app)).toContain(plain(accounts.demo.name));
    await app.click("link", "تنظیمات");
    await app.waitForScreen("SettingsScreen");
    await app.type("نام و نام خانوادگی", "  سارا رحیمی  ");
    await app.click("button", "ذخیره نام");
    await app.waitForText("نام شما با موفقیت تغییر کرد.");
    await app.session.wait(async () => (await railText(app)).includes("سارا رحیمی"), 15_000);
    expect(await railText(app)).not.toContain(plain(accounts.demo.name));

    // The service keeps it: a new start of the launcher shows it again.
    await app.restart();
    await app.waitForScreen("HomeScreen");
    await app.session.wait(async () => (await railText(app)).includes("سارا رحیمی"), 15_000);
  });
});
