import { chromium, type Browser, type BrowserContext, type Page, type Request } from "playwright-core";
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
  /** Entries written to local storage before the page's scripts run. */
  storage?: Record<string, string>;
  reducedMotion?: boolean;
  /** Installs Playwright's clock at this moment before the page loads (it runs on until paused). */
  clock?: number;
  /** With `clock`: the clock stands still from the start; only `page.clock.runFor` moves it. */
  pauseClock?: boolean;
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
    });
    contexts.push(context);
    if (options.clock !== undefined) {
      await context.clock.install({ time: options.clock });
      if (options.pauseClock) await context.clock.pauseAt(options.clock + 1);
    }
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
    };
    await context.addInitScript(installFakeBridge, config);
    if (options.storage) {
      await context.addInitScript((entries: Record<string, string>) => {
        if (sessionStorage.getItem("__seeded")) return;
        sessionStorage.setItem("__seeded", "1");
        for (const [k, v] of Object.entries(entries)) localStorage.setItem(k, v);
      }, options.storage);
    }
    const page = await context.newPage();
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

/** A pattern that finds a printed Persian text whatever zero-width non-joiners the page has put back. */
export function text(printed: string, exact = false): RegExp {
  const body = [...printed.replace(/\u200c/g, "")]
    .map((c) => c.replace(/[.*+?^${}()|[\]\\]/g, "\\$&"))
    .join("\u200c?");
  return new RegExp(exact ? `^\\s*${body}\\s*$` : body);
}

/** The toast that shows `message`, whatever its type. */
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
