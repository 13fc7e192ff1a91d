import { readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { sampleUser } from "@mavlet/ui/contract/fixtures";
import { fake, pageClock, runUntil, text, browserSuite } from "./harness";
import { distDir, policy } from "./server";

const { open, origin } = browserSuite();

describe("serving the built files", () => {
  it("answers the entry page with the policy header and the same policy in its meta tag", async () => {
    const response = await fetch(`${origin()}/`);
    const header = response.headers.get("content-security-policy") ?? "";
    const html = await response.text();
    const meta = /http-equiv="Content-Security-Policy" content="([^"]*)"/.exec(html)?.[1];
    expect(meta).toBe(policy);
    expect(header.startsWith(`${policy}; script-src 'self' 'sha256-`)).toBe(true);
    expect(header.match(/'sha256-[A-Za-z0-9+/]{43}='/g)).toHaveLength(3);
  });

  it.each(["/library", "/store/p-witcher", "/assets/missing-file.js"])(
    "answers %s with the entry page",
    async (path) => {
      const body = await (await fetch(origin() + path)).text();
      expect(body).toBe(readFileSync(join(distDir, "index.html"), "utf8"));
    },
  );

  it("loads nothing from anywhere but its own origin, and only the fonts it needs", async () => {
    const { page, requests } = await open();
    await page.getByRole("heading", { name: text("ورود به حساب") }).waitFor();
    await page.evaluate(() => document.fonts.ready);
    expect(requests.every((url) => url.startsWith(origin()) || url.startsWith("data:"))).toBe(true);
    expect(requests.some((url) => url.includes("vazirmatn-arabic"))).toBe(true);
    expect(requests.some((url) => url.includes("vazirmatn-latin-ext"))).toBe(false);
  });
});

describe("boot", () => {
  it("shows the boot screen until the session check answers, then the sign-in screen", async () => {
    const { page, callsOf } = await open({ hold: ["auth_current_user"] });
    await page.getByText(text("در حال آمادهسازی…")).waitFor();
    expect(await page.getByRole("status", { name: text("در حال بارگذاری") }).count()).toBe(1);
    expect(await callsOf("auth_current_user")).toEqual([{ cmd: "auth_current_user", args: {} }]);
    await fake.release(page, "auth_current_user", null);
    await page.getByRole("heading", { name: text("ورود به حساب") }).waitFor();
    expect(await page.locator("[data-screen=BootScreen]").count()).toBe(0);
  });

  it("opens the application straight away for a user the core restores", async () => {
    const { page } = await open({ answers: { auth_current_user: sampleUser() } });
    await page.locator("[data-screen=HomeScreen]").waitFor();
    expect(await page.locator("[data-user-name]").textContent()).toBe("مریم رضایی");
  });

  it("gives up waiting after 6 seconds and lets a late user in when the check finally answers", async () => {
    const { page } = await open({ hold: ["auth_current_user"], stoppedClock: true });
    const signIn = page.getByRole("heading", { name: text("ورود به حساب") });
    const clock = pageClock(page);
    await clock.until(page.getByText(text("در حال آمادهسازی…")));
    await clock.to(5_900);
    expect(await signIn.count()).toBe(0);
    expect(await clock.until(signIn, 300)).toBeGreaterThanOrEqual(6_000);
    await fake.release(page, "auth_current_user", sampleUser());
    await runUntil(page, page.locator("[data-screen=HomeScreen]"));
  });

  it.each([
    ["corrupt JSON", "{not json"],
    [
      "an entry of another version holding a user",
      JSON.stringify({ state: { user: sampleUser() }, version: 1 }),
    ],
    [
      "an entry of this version holding a checked user",
      JSON.stringify({ state: { user: sampleUser(), initialized: true }, version: 2 }),
    ],
  ])("starts with %s in local storage", async (_name, stored) => {
    const { page } = await open({ storage: { "mavlet-auth": stored }, hold: ["auth_current_user"] });
    await page.getByText(text("در حال آمادهسازی…")).waitFor();
    await fake.release(page, "auth_current_user", null);
    await page.getByRole("heading", { name: text("ورود به حساب") }).waitFor();
    expect(await page.evaluate(() => localStorage.getItem("mavlet-auth"))).not.toContain("displayName");
  });

  it.each([
    ["/library", "LibraryScreen"],
    ["/store/browse?kind=genre&value=rpg", "BrowseScreen"],
    ["/announcements/a-1", "AnnouncementScreen"],
  ])("restores the screen of %s after a reload", async (path, screen) => {
    const { page } = await open({ path, answers: { auth_current_user: sampleUser() } });
    await page.locator(`[data-screen=${screen}]`).waitFor();
    await page.reload();
    await page.locator(`[data-screen=${screen}]`).waitFor();
    expect(await page.evaluate(() => location.pathname + location.search)).toBe(path);
  });

  it("opens the home screen for the entry page's own name", async () => {
    const { page } = await open({ path: "/index.html", answers: { auth_current_user: sampleUser() } });
    await page.locator("[data-screen=HomeScreen]").waitFor();
    expect(await page.evaluate(() => location.pathname)).toBe("/");
    await page.reload();
    await page.locator("[data-screen=HomeScreen]").waitFor();
  });
});
