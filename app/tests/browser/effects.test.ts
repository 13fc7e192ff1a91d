import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { sampleProductDetail, sampleUser } from "@mavlet/ui/contract/fixtures";
import { browserSuite, runUntil } from "./harness";

const { open } = browserSuite();
const signedIn = { auth_current_user: sampleUser() };

/**
 * The WebGL the probe finds: none (null), a context that names its renderer, or one that hides it
 * (undefined). Also counts the background's frames: one copy onto the visible canvas each.
 */
const machine = (renderer: string | null | undefined) => `
  (() => {
    const renderer = ${JSON.stringify(renderer === undefined ? "__hidden" : renderer)};
    const original = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (kind, options) {
      if (kind !== "webgl") return original.call(this, kind, options);
      if (renderer === null) return null;
      return {
        getExtension: (name) =>
          name === "WEBGL_debug_renderer_info" && renderer !== "__hidden"
            ? { UNMASKED_RENDERER_WEBGL: 0x9246 }
            : name === "WEBGL_lose_context" ? { loseContext() {} } : null,
        getParameter: (p) => (p === 0x9246 ? renderer : null),
      };
    };
    window.__frames = 0;
    const draw = CanvasRenderingContext2D.prototype.drawImage;
    CanvasRenderingContext2D.prototype.drawImage = function (...args) {
      if (this.canvas.hasAttribute("data-background-canvas")) window.__frames += 1;
      return draw.apply(this, args);
    };
  })();
`;

const stored = (choice: string) => ({ "mavlet-effects": JSON.stringify({ state: { choice }, version: 0 }) });
const modeOf = (page: Page) => page.evaluate(() => document.documentElement.getAttribute("data-effects"));
const frames = (page: Page) => page.evaluate(() => (window as unknown as { __frames: number }).__frames);
const canvas = (page: Page) => page.locator("[data-background-canvas]");

describe("the effects mode", () => {
  it.each([
    ["an integrated Intel part", "Intel(R) UHD Graphics 620", {}, "lite"],
    ["a discrete graphics card", "NVIDIA GeForce RTX 3060/PCIe/SSE2", {}, "full"],
    ["no WebGL that performs well", null, {}, "lite"],
    ["a renderer that keeps its name", undefined, {}, "full"],
    ["a stored full on a weak machine", "llvmpipe (LLVM 15.0.6, 256 bits)", stored("full"), "full"],
    ["a stored lite on a strong machine", "AMD Radeon RX 6600", stored("lite"), "lite"],
    ["an unreadable entry on a weak machine", "Google SwiftShader", { "mavlet-effects": "{oops" }, "lite"],
  ])("is chosen for %s", async (_name, renderer, storage, mode) => {
    const { page } = await open({ answers: signedIn, initScript: machine(renderer), storage });
    await canvas(page).waitFor({ state: "attached" });
    expect(await modeOf(page)).toBe(mode === "lite" ? "lite" : null);
    expect(await canvas(page).getAttribute("data-background-canvas")).toBe(mode);
  });

  it("applies on the sign-in screen too", async () => {
    const { page } = await open({ initScript: machine("Intel(R) HD Graphics 4000") });
    await page.locator("[data-screen=LoginScreen]").waitFor();
    expect(await modeOf(page)).toBe("lite");
  });
});

describe("the cover's tilt", () => {
  const product = {
    ...signedIn,
    api_get_product: sampleProductDetail(),
  };

  /** Moves the mouse over the product page's cover until its springs have turned it away from rest. */
  async function tiltCover(choice: string, touch = false) {
    const { page } = await open({
      answers: product,
      path: "/store/p-witcher",
      storage: stored(choice),
      reducedMotion: false,
      touch,
    });
    const card = page
      .locator("[data-product-page] [data-cover]")
      .filter({ visible: true })
      .locator("xpath=..");
    const box = (await card.boundingBox())!;
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.move(box.x + 10, box.y + 10, { steps: 5 });
    await expect
      .poll(() => card.evaluate((el) => (el as HTMLElement).style.transform))
      .toMatch(/rotateX\((?!0deg)/);
    return card.evaluate((el) => getComputedStyle(el).transform);
  }

  it("follows the pointer in full mode", async () => {
    expect(await tiltCover("full")).not.toBe("none");
  });

  it.each([
    ["in lite mode", "lite", false],
    ["on a screen without hover", "full", true],
  ])("stays flat %s", async (_name, choice, touch) => {
    expect(await tiltCover(choice, touch)).toBe("none");
  });
});

describe("the animated background", () => {
  /** Frames drawn in three seconds of the page's clock once the background has started. */
  async function framesIn3s(renderer: string) {
    const { page } = await open({
      answers: signedIn,
      initScript: machine(renderer),
      stoppedClock: true,
      reducedMotion: false,
    });
    await runUntil(page, canvas(page));
    await page.clock.runFor(200);
    const before = await frames(page);
    await page.clock.runFor(3_000);
    return { page, count: (await frames(page)) - before };
  }

  it("draws at most 15 frames a second in full mode and 8 in lite mode", async () => {
    const full = await framesIn3s("NVIDIA GeForce RTX 3060/PCIe/SSE2");
    const lite = await framesIn3s("Intel(R) UHD Graphics 620");
    expect(full.count).toBeGreaterThanOrEqual(30);
    expect(full.count).toBeLessThanOrEqual(45);
    expect(lite.count).toBeGreaterThanOrEqual(16);
    expect(lite.count).toBeLessThanOrEqual(24);
  });

  it("stops while another window has the focus and goes on when the launcher has it again", async () => {
    const { page } = await framesIn3s("NVIDIA GeForce RTX 3060/PCIe/SSE2");
    await page.evaluate(() => dispatchEvent(new Event("blur")));
    const stopped = await frames(page);
    await page.clock.runFor(2_000);
    expect(await frames(page)).toBe(stopped);
    await page.evaluate(() => dispatchEvent(new Event("focus")));
    await page.clock.runFor(1_000);
    expect(await frames(page)).toBeGreaterThan(stopped + 5);
  });

  it("is one still frame under reduced motion, drawn again only when the window changes size", async () => {
    const { page } = await open({
      answers: signedIn,
      initScript: machine("NVIDIA GeForce RTX 3060/PCIe/SSE2"),
      stoppedClock: true,
    });
    await runUntil(page, canvas(page));
    await expect.poll(() => frames(page)).toBeGreaterThan(0);
    const still = await frames(page);
    await page.clock.runFor(5_000);
    expect(await frames(page)).toBe(still);
    await page.setViewportSize({ width: 1400, height: 850 });
    await expect.poll(() => frames(page)).toBeGreaterThan(still);
  });
});
