import { describe, expect, test } from "./fixture";

/** Runs in the page: how far the gallery's player has played, or -1 without a playing video. */
const PLAYED_SCRIPT = `
const video = document.querySelector("[data-video-player] video");
return video && !video.error ? video.currentTime : -1;
`;

/** Runs in the page: whether the gallery's player stands paused. */
const PAUSED_SCRIPT = `
const video = document.querySelector("[data-video-player] video");
return video !== null && video.paused;
`;

describe("the product page's video in the launcher's window", () => {
  test("plays the trailer the page hands out as data", async ({ app }) => {
    await app.go("/store/demo-game");
    await app.waitForScreen("ProductScreen");
    await app.click("button", "پخش ویدئو: تریلر فارسی‌ساز افسانه‌ی البرز");
    // The webview's own media stack decodes it under the content policy: time moves on.
    await app.session.wait(
      async () => (await app.session.executeScript<number>(PLAYED_SCRIPT)) > 0.5,
      15_000,
      "the trailer did not play",
      100,
    );
    expect(await app.text()).not.toContain("پخش این ویدئو ممکن نشد");
  });

  test("keeps a paused trailer paused while the trailer's product goes into the cart", async ({ app }) => {
    await app.go("/store/demo-game");
    await app.waitForScreen("ProductScreen");
    await app.click("button", "پخش ویدئو: تریلر فارسی‌ساز افسانه‌ی البرز");
    // Paused as soon as it plays: the clip lasts three seconds.
    await app.click("button", "مکث", "[data-video-player]");
    await app.find({ role: "button", name: "پخش", within: "[data-video-player]" });
    const pausedAt = await app.session.executeScript<number>(PLAYED_SCRIPT);

    await app.click("button", "افزودن به سبد", '[data-purchase="panel"]');
    await app.find({ role: "button", name: "در سبد خرید", within: '[data-purchase="panel"]' });
    await app.waitForText("به سبد خرید افزوده شد.");
    expect(await app.session.executeScript<boolean>(PAUSED_SCRIPT)).toBe(true);
    expect(await app.session.executeScript<number>(PLAYED_SCRIPT)).toBe(pausedAt);
    await app.find({ role: "button", name: "پخش", within: "[data-video-player]" });
  });
});
