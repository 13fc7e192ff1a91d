import {
  chromium,
  type Browser,
  type BrowserContext,
  type Locator,
  type Page,
  type Request,
} from "playwright-core";
import { afterAll, afterEach, beforeAll } from "vitest";
import { commandFixtures } from "@mavlet/ui/contract/fixtures";
import { installFakeBridge, type FakeBridgeConfig, type FakeCall } from "./fakeBridge";
import { startServer, type TestServer } from "./server";

const CHROMIUM = "/usr/bin/chromium";
const ARGS = [
  "--no-sandbox",
  "--disable-gpu",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
  "--no-first-run",
];

export interface OpenOptions {
  path?: string;
  answers?: Record<string, unknown>;
  errors?: Record<string, unknown>;
  hold?: string[];
  cases?: FakeBridgeConfig["cases"];
  /** Entries written to local storage before the page's scripts run. */
  storage?: Record<string, string>;
  reducedMotion?: boolean;
  /** Browser permissions granted to the page's origin, such as "clipboard-write". */
  permissions?: string[];
  /**
   * Starts the page on Playwright's fake clock, stopped: no timer fires but when the test moves the
   * clock (`page.clock.runFor`, `runUntil`). The query cache delivers its answers by timer, so a
   * screen shows its data only once the clock has moved.
   */
  stoppedClock?: boolean;
  /**
   * Starts the page on Playwright's fake clock, running at the real pace: `page.clock.fastForward`
   * then jumps it ahead, firing every timer that falls due, so that a test of a long wait does not
   * sit through it.
   */
  runningClock?: boolean;
  /** Every `Math.random()` of the page answers this. */
  random?: number;
  /** Script text run in the page before its own scripts (stand-ins for what the machine offers). */
  initScript?: string;
  /** A touch screen as the only pointer: the page's media queries find no hover. */
  touch?: boolean;
}

export interface OpenedPage {
  page: Page;
  requests: string[];
  calls: () => Promise<FakeCall[]>;
  callsOf: (cmd: string) => Promise<FakeCall[]>;
}

/** One Chromium and one server per test file, a fresh context (storage included) per page. */
export function browserSuite() {
  let browser: Browser;
  let server: TestServer;
  const contexts: BrowserContext[] = [];

  beforeAll(async () => {
    server = await startServer();
    // Never a downloaded browser: the system's Chromium. Each launch gets a new, empty temporary
    // profile, removed again when the browser closes.
    browser = await chromium.launch({ executablePath: CHROMIUM, headless: true, args: ARGS });
  });

  afterEach(async () => {
    await Promise.all(contexts.splice(0).map((c) => c.close()));
  });

  afterAll(async () => {
    await browser?.close();
    await server?.close();
  });

  async function open(options: OpenOptions = {}): Promise<OpenedPage> {
    const context = await browser.newContext({
      viewport: { width: 1300, height: 800 },
      locale: "fa-IR",
      timezoneId: "Asia/Tehran",
      reducedMotion: options.reducedMotion === false ? "no-preference" : "reduce",
      ...(options.touch ? { hasTouch: true, isMobile: true } : {}),
    });
    contexts.push(context);
    if (options.permissions) await context.grantPermissions(options.permissions, { origin: server.origin });
    const requests: string[] = [];
    context.on("request", (r: Request) => requests.push(r.url()));
    // Nothing may leave the machine: a request elsewhere fails instead of waiting on a network.
    await context.route(
      (url) => !url.href.startsWith(server.origin) && url.protocol !== "data:",
      (route) => route.abort(),
    );
    const config: FakeBridgeConfig = {
      answers: { ...commandFixtures(), ...(options.answers ?? {}) },
      errors: options.errors ?? {},
      hold: options.hold ?? [],
      cases: options.cases ?? {},
    };
    await context.addInitScript(installFakeBridge, config);
    if (options.storage) {
      await context.addInitScript((entries: Record<string, string>) => {
        if (sessionStorage.getItem("__seeded")) return;
        sessionStorage.setItem("__seeded", "1");
        for (const [k, v] of Object.entries(entries)) localStorage.setItem(k, v);
      }, options.storage);
    }
    if (options.random !== undefined) {
      await context.addInitScript((r: number) => (Math.random = () => r), options.random);
    }
    if (options.initScript) await context.addInitScript({ content: options.initScript });
    const page = await context.newPage();
    if (options.stoppedClock) {
      // The installed clock runs until it is paused, and pausing must be ahead of it: a day ahead
      // is ahead however slow the machine, and nothing of the page exists yet to feel the jump.
      await page.clock.install({ time: CLOCK_START });
      await page.clock.pauseAt(CLOCK_START + 24 * 3_600_000);
    } else if (options.runningClock) {
      await page.clock.install({ time: CLOCK_START });
    }
    await page.goto(server.origin + (options.path ?? "/"));
    const calls = () =>
      page.evaluate(() => (window as unknown as { __fake: { calls: FakeCall[] } }).__fake.calls);
    return {
      page,
      requests,
      calls,
      callsOf: async (cmd) => (await calls()).filter((c) => c.cmd === cmd),
    };
  }

  return { open, origin: () => server.origin };
}

const CLOCK_START = Date.parse("2024-03-01T08:00:00Z");

/**
 * Moves a stopped clock 10 ms at a time until `until` is on the page (a locator) or holds (a
 * condition); returns how far it went. The step bounds how late the page's own timers may be
 * measured from.
 */
export async function runUntil(
  page: Page,
  until: Locator | (() => Promise<boolean>),
  limitMs = 5_000,
): Promise<number> {
  const done = typeof until === "function" ? until : async () => (await until.count()) > 0;
  for (let ran = 0; ran <= limitMs; ran += 10) {
    if (await done()) return ran;
    await page.clock.runFor(10);
  }
  const what =
    typeof until === "function" ? "the condition did not hold" : `nothing matched ${String(until)}`;
  throw new Error(`${what} within ${limitMs} ms of the page's clock`);
}

/**
 * A stopped clock walked in times since the page started: `until` runs it on until a locator shows,
 * `to` moves it to a moment. A timer that starts at a moment the test only bounds (after a screen
 * shows, before its data does) is then checked against those bounds rather than a guess.
 */
export function pageClock(page: Page) {
  let now = 0;
  return {
    now: () => now,
    until: async (locator: Locator, limitMs?: number) => {
      now += await runUntil(page, locator, limitMs);
      return now;
    },
    to: async (moment: number) => {
      if (moment <= now) return;
      await page.clock.runFor(moment - now);
      now = moment;
    },
  };
}

/** A pattern that finds a printed Persian text whatever zero-width non-joiners the page has put back. */
export function text(printed: string, exact = false): RegExp {
  const body = [...printed.replace(/\u200c/g, "")]
    .map((c) => c.replace(/[.*+?^${}()|[\]\\]/g, "\\$&"))
    .join("\u200c?");
  return new RegExp(exact ? `^\\s*${body}\\s*$` : body);
}

/** A toast with the given printed text, whichever of the three kinds it is. */
export const toastOf = (page: Page, message: string) =>
  page
    .getByRole("alert")
    .or(page.getByRole("status"))
    .filter({ hasText: text(message) });

export const fake = {
  hold: (page: Page, cmd: string) =>
    page.evaluate(
      (c) => (window as unknown as { __fake: { hold: (c: string) => void } }).__fake.hold(c),
      cmd,
    ),
  release: (page: Page, cmd: string, value: unknown, fail = false) =>
    page.evaluate(
      ([c, v, f]) =>
        (
          window as unknown as { __fake: { release: (c: string, v: unknown, f: boolean) => void } }
        ).__fake.release(c as string, v, f as boolean),
      [cmd, value, fail] as const,
    ),
  setAnswer: (page: Page, cmd: string, value: unknown) =>
    page.evaluate(
      ([c, v]) =>
        (window as unknown as { __fake: { setAnswer: (c: string, v: unknown) => void } }).__fake.setAnswer(
          c as string,
          v,
        ),
      [cmd, value] as const,
    ),
  /** Sends a core event to the page's listeners, as the shell delivers one. */
  emit: (page: Page, event: string, payload: unknown) =>
    page.evaluate(
      ([e, p]) =>
        (window as unknown as { __fake: { emit: (e: string, p: unknown) => void } }).__fake.emit(
          e as string,
          p,
        ),
      [event, payload] as const,
    ),
  setError: (page: Page, cmd: string, error: unknown) =>
    page.evaluate(
      ([c, e]) =>
        (window as unknown as { __fake: { setError: (c: string, e: unknown) => void } }).__fake.setError(
          c as string,
          e,
        ),
      [cmd, error] as const,
    ),
};
