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

/** Runs in the page: the steps of each drifting category row against its run's seconds. */
const STRIP_STEPS = `
return [...document.querySelectorAll(".cat-strip:not([data-static]) .cat-strip-track")].map((track) => {
  const style = getComputedStyle(track);
  return [style.animationTimingFunction, parseFloat(style.animationDuration)];
});
`;

/** Runs in the page: the animation of a loading skeleton's shimmer. */
const SHIMMER = `
const skeleton = document.createElement("div");
skeleton.className = "skeleton";
document.body.append(skeleton);
const name = getComputedStyle(skeleton, "::after").animationName;
skeleton.remove();
return name;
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

  test("steps its drifting category rows 10 times a second in lite mode", async ({ app }) => {
    await app.waitForScreen("HomeScreen");
    await app.find({ text: "تازه‌منتشرشده‌ها" });
    expect(await app.session.executeScript("return document.documentElement.dataset.effects")).toBe("lite");
    const rows = await app.session.executeScript<[string, number][]>(STRIP_STEPS);
    expect(rows.length).toBeGreaterThan(0);
    for (const [timing, seconds] of rows) expect(timing).toBe(`steps(${Math.round(seconds * 10)})`);
  });

  test("shows loading skeletons without their shimmer in lite mode", async ({ app }) => {
    await app.waitForScreen("HomeScreen");
    expect(await app.session.executeScript("return document.documentElement.dataset.effects")).toBe("lite");
    expect(await app.session.executeScript(SHIMMER)).toBe("none");
  });
});
