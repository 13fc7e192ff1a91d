import { accounts, describe, expect, test, waitForFrame } from "./fixture";

describe("the page's web process", () => {
  test("brings the screen back where it was when the page's process dies", async ({ app }) => {
    await app.click("link", "کتابخانه");
    await app.waitForScreen("LibraryScreen");
    await app.killPage();
    await app.waitForScreen("LibraryScreen");
    await waitForFrame(app);
    expect(await app.location()).toBe("/library");
    // Still signed in: the core kept the session, the new page asked for it again.
    await app.waitForText(accounts.demo.name);
  });
});
