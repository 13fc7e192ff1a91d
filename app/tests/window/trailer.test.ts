import { describe, expect, test } from "./fixture";

/** Runs in the page: how far the gallery's player has played, or -1 without a playing video. */
const PLAYED_SCRIPT = `
const video = document.querySelector("[data-video-player] video");
return video && !video.error ? video.currentTime : -1;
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
});
