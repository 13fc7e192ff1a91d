import { basename } from "node:path";
import { test as base, type TestContext } from "vitest";
import { startDesktop, type Desktop, type DesktopOptions } from "./desktop";
import { Launcher } from "./launcher";

/** The local service's demo accounts (its own test data). */
export const accounts = {
  demo: { email: "demo@example.com", password: "demo-pass", name: "کاربر نمایشی" },
  mfa: { email: "mfa@example.com", password: "demo-pass", name: "کاربر دومرحله‌ای", code: "123456" },
} as const;

export type Account = { email: string; password: string };

/** The local service's open poll round (its own test data). */
export const openPollRound = "round-1404-summer";

/**
 * Whether the launcher counts the invitation to the open poll round as answered (its mark in local
 * storage). Every road starts with it answered, as the announcement popup starts shown: it would
 * open over whatever a road clicks 2.5 s after signing in. The invitation's own road takes the
 * mark away before it signs in.
 */
export async function markPollInvited(launcher: Launcher, invited: boolean): Promise<void> {
  await launcher.session.executeScript(
    "arguments[1] ? localStorage.setItem(arguments[0], '1') : localStorage.removeItem(arguments[0])",
    `mavlet.announce.poll.v1.${openPollRound}`,
    invited,
  );
}

/** Signs in through the sign-in screen as a user would: types the address and password, presses "ورود". */
export async function signIn(launcher: Launcher, account: Account = accounts.demo): Promise<void> {
  await launcher.type("ایمیل", account.email);
  await launcher.type("رمز عبور", account.password);
  await launcher.click("button", "ورود");
}

/** The local service's announcement that pops up over the frame 2.5 s after sign-in. */
export const popupAnnouncement = {
  id: "ann-endless-nights",
  title: "فارسی‌ساز شب‌های بی‌پایان منتشر شد",
  button: "مشاهده‌ی فارسی‌ساز",
} as const;

const POPUP_LIST_KEY = "mavlet.announcements.popup.v1";

/**
 * Whether the launcher counts that popup as already shown (the interface's own list in its local
 * storage). Every road starts with it shown: a popup opening in the middle of a road would cover
 * whatever it clicks then. The popup's own road takes the mark away before it signs in.
 */
export async function markPopupShown(launcher: Launcher, shown: boolean): Promise<void> {
  await launcher.session.executeScript(
    "arguments[1] ? localStorage.setItem(arguments[0], JSON.stringify([arguments[2]])) : localStorage.removeItem(arguments[0])",
    POPUP_LIST_KEY,
    shown,
    popupAnnouncement.id,
  );
}

/** Waits for the frame around every screen: the rail with its menu. */
export async function waitForFrame(launcher: Launcher): Promise<void> {
  await launcher.find({ role: "navigation", name: "منو" });
  await launcher.find({ role: "link", name: "صفحه اصلی" });
}

/** "signin.test.ts" + "signs in" → "signin--signs-in": the road's picture under build/artifacts/. */
function pictureName(context: TestContext): string {
  const file = basename(context.task.file.name).replace(/\.test\.ts$/, "");
  const road = context.task.name
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, "-")
    .replace(/^-|-$/g, "");
  return `${file}--${road}`;
}

interface WindowFixtures {
  /** How the desktop is set up; `test.override({ desktopOptions: {...} })` in a describe changes it. */
  desktopOptions: DesktopOptions;
  /** The test's own desktop: display, bus, keyring, local service and driver. */
  desktop: Desktop;
  /** The launcher on its first screen; its last screen is kept as a picture when the test ends. */
  launcher: Launcher;
  /** The launcher signed in as the demo account, on the home screen. */
  app: Launcher;
}

/**
 * A road through the real launcher: `test("...", async ({ launcher }) => ...)` starts on the
 * sign-in screen, `test("...", async ({ app }) => ...)` signed in on the home screen. Everything
 * the test started ends with it, whatever the outcome.
 */
export const test = base.extend<WindowFixtures>({
  desktopOptions: {},
  desktop: async ({ desktopOptions }, provide) => {
    const desktop = await startDesktop(desktopOptions);
    try {
      await provide(desktop);
    } finally {
      await desktop.stop();
    }
  },
  launcher: async ({ desktop, task }, provide) => {
    const launcher = await Launcher.start(desktop);
    try {
      await markPopupShown(launcher, true);
      await markPollInvited(launcher, true);
      await provide(launcher);
    } finally {
      await launcher.screenshot(pictureName({ task } as TestContext)).catch(() => undefined);
      await launcher.quit();
    }
  },
  app: async ({ launcher }, provide) => {
    await signIn(launcher);
    await waitForFrame(launcher);
    await provide(launcher);
  },
});

export { expect, describe } from "vitest";
