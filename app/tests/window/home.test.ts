import { describe, expect, test } from "./fixture";

/** Runs in the page: how the hero's front card and the still shadow behind it are painted. */
const HERO_PAINT = `
const card = document.querySelector(".hero-card:not([aria-hidden])");
const stage = document.querySelector(".hero-stage-shadow");
return {
  layers: matchMedia("(-webkit-transform-3d)").matches,
  card: getComputedStyle(card).boxShadow,
  stage: getComputedStyle(stage).display,
  stageShadow: getComputedStyle(stage).boxShadow,
};
`;

// The launcher's window under Xvfb paints each page on the CPU into one picture, without layers:
// there every change repaints what lies over and under it, and home keeps to what is cheap to repaint.
describe("home where the window paints without layers", () => {
  test("casts the hero's elevation from one still shadow instead of the turned cards", async ({ app }) => {
    await app.waitForScreen("HomeScreen");
    await app.find({ role: "button", name: "اسلاید بعدی" });
    const paint = await app.session.executeScript<Record<string, unknown>>(HERO_PAINT);
    expect(paint).toMatchObject({ layers: false, card: "none", stage: "block" });
    expect(paint.stageShadow).not.toBe("none");
  });
});
