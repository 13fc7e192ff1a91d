import { Key } from "selenium-webdriver";
import {
  describe,
  expect,
  markPollInvited,
  markPopupShown,
  popupAnnouncement,
  signIn,
  test,
  waitForFrame,
} from "./fixture";
import { plain, type Launcher } from "./launcher";

const WAIT_MS = 15_000;

/**
 * Runs in the page: what is wrong with the frame's fit, as a list of findings (empty when it fits).
 * The top bar: every box of it inside the bar, every text of it on one line, and a title that runs
 * out of room cut at its own end (its first letter still shown). The window: nothing wider than
 * the window, and no sideways room in the screens' column.
 */
const FIT_SCRIPT = `
const found = [];
const bar = document.querySelector("#root header");
const b = bar.getBoundingClientRect();
for (const el of bar.querySelectorAll("*")) {
  const r = el.getBoundingClientRect();
  if (r.width === 0 || r.height === 0 || getComputedStyle(el).visibility === "hidden") continue;
  if (r.top < b.top - 0.5 || r.bottom > b.bottom + 0.5 || r.left < b.left - 0.5 || r.right > b.right + 0.5) {
    found.push("outside the bar: " + el.tagName + " " + (el.getAttribute("aria-label") || el.textContent.trim()).slice(0, 40)
      + " at " + [r.left, r.top, r.right, r.bottom].map(Math.round).join(","));
  }
}
const walker = document.createTreeWalker(bar, NodeFilter.SHOW_TEXT);
for (let node = walker.nextNode(); node; node = walker.nextNode()) {
  if (!node.textContent.trim()) continue;
  const range = document.createRange();
  range.selectNodeContents(node);
  const tops = new Set([...range.getClientRects()].filter((r) => r.width > 0).map((r) => Math.round(r.top)));
  if (tops.size > 1) found.push("on " + tops.size + " lines: " + node.textContent.trim());
}
const name = bar.querySelector("[data-page-header] bdi");
if (name && name.scrollWidth > name.clientWidth) {
  // The first letter of a Latin name, else the title's first.
  const start = Math.max(0, name.firstChild.textContent.search(/[A-Za-z]/));
  const range = document.createRange();
  range.setStart(name.firstChild, start);
  range.setEnd(name.firstChild, start + 1);
  const first = range.getBoundingClientRect();
  const box = name.getBoundingClientRect();
  if (first.left < box.left - 0.5 || first.right > box.right + 0.5) found.push("title cut at its start: " + name.textContent);
}
const main = document.querySelector("main");
if (document.documentElement.scrollWidth !== innerWidth) found.push("page " + document.documentElement.scrollWidth + " wide in " + innerWidth);
if (main.scrollWidth !== main.clientWidth) found.push("column scrolls sideways: " + main.scrollWidth + " in " + main.clientWidth);
return found;
`;

/** Runs in the page: whether the element's middle is where a click lands, inside the window. */
const REACHABLE_SCRIPT = `
const r = arguments[0].getBoundingClientRect();
const x = r.left + r.width / 2, y = r.top + r.height / 2;
if (x < 0 || y < 0 || x > innerWidth || y > innerHeight) return false;
const top = document.elementFromPoint(x, y);
return top !== null && (top === arguments[0] || arguments[0].contains(top));
`;

async function waitFor(app: Launcher, what: string, check: () => Promise<boolean>): Promise<void> {
  await app.session.wait(check, WAIT_MS, undefined, 100).catch((error: unknown) => {
    throw new Error(`waited for ${what}`, { cause: error });
  });
}

async function resize(app: Launcher, width: number, height: number): Promise<void> {
  await app.session.manage().window().setRect({ width, height });
  await waitFor(app, `a window of ${width}x${height}`, async () => {
    const [w, h] = await app.session.executeScript<number[]>("return [innerWidth, innerHeight]");
    return w === width && h === height;
  });
}

/**
 * Scrolls the column far enough for the page's title to move into the top bar, where the page is
 * tall enough for that at this window size.
 */
async function scrollTitleIntoBar(app: Launcher): Promise<void> {
  const room = await app.session.executeScript<number>(
    "const m = document.querySelector('main'); m.scrollTop = 400; return m.scrollHeight - m.clientHeight",
  );
  if (room <= 64) return;
  await waitFor(app, "the page's title in the top bar", () =>
    app.session.executeScript<boolean>(
      "return document.querySelector('#root header [data-page-header]') !== null",
    ),
  );
}

/** Waits until the frame fits (a title sliding in settles first), else fails with what does not. */
async function expectFit(app: Launcher, page: string): Promise<void> {
  let found: string[] = [];
  await app.session
    .wait(
      async () => {
        found = await app.session.executeScript<string[]>(FIT_SCRIPT);
        return found.length === 0;
      },
      WAIT_MS,
      undefined,
      100,
    )
    .catch(() => undefined);
  expect(found, page).toEqual([]);
}

describe("the frame around every screen", () => {
  test("keeps the window when the comment form's spoiler box is clicked with the mouse", async ({ app }) => {
    await app.go("/store/demo-game");
    await app.waitForScreen("ProductScreen");
    // The sections above the comment form come with answers of their own, and each pushes the
    // form down as it arrives: a click aimed at the box before then lands on whatever took its
    // place (a related product's card, once).
    for (const name of ["بستههای اقتصادی", "سوالات پرتکرار", "محصولات مرتبط"]) {
      await app.find({ role: "heading", name, within: "main" });
    }
    await waitFor(app, "the comments loaded", () =>
      app.session.executeScript<boolean>("return document.querySelector('main .skeleton') === null"),
    );
    await app.pointerClick({ text: "حاوی اسپویلر" });
    await waitFor(app, "the spoiler box ticked", () =>
      app.session.executeScript<boolean>(
        "return document.querySelector('form input[type=checkbox]').checked",
      ),
    );

    // Nothing around the column has moved: the rail and the top bar are in the window and answer.
    const moved = await app.session.executeScript<string[]>(
      "return [...document.querySelectorAll('#root *')].filter((el) => el.scrollTop !== 0 && !el.closest('main')).map((el) => el.tagName + '.' + el.className)",
    );
    expect(moved).toEqual([]);
    const library = await app.find({ role: "link", name: "کتابخانه", within: "aside" });
    expect(await app.session.executeScript<boolean>(REACHABLE_SCRIPT, library)).toBe(true);
    await app.pointerClick({ role: "link", name: "کتابخانه", within: "aside" });
    await app.waitForScreen("LibraryScreen");
  });

  test("says an address has no screen, inside the frame, with a way home", async ({ app }) => {
    await app.go("/store/demo-game/reviews");
    await app.waitForScreen("NotFoundScreen");
    await app.find({ role: "heading", name: "این صفحه پیدا نشد" });
    await waitForFrame(app);
    await app.click("link", "رفتن به صفحه اصلی");
    await app.waitForScreen("HomeScreen");
    expect(await app.location()).toBe("/");
  });

  test("keeps the rail and the top bar when a screen throws while it draws", async ({ app }) => {
    // No date can be written for a while: the wallet's history writes one in every row.
    await app.session.executeScript(`
      const own = Object.getOwnPropertyDescriptor(Intl.DateTimeFormat.prototype, "format");
      window.__restoreDates = () => Object.defineProperty(Intl.DateTimeFormat.prototype, "format", own);
      Object.defineProperty(Intl.DateTimeFormat.prototype, "format", {
        configurable: true,
        get: () => () => { throw new RangeError("no dates today"); },
      });`);
    await app.click("link", "کیف پول");
    await app.waitForScreen("ScreenFault");
    await app.find({ role: "heading", name: "نمایش این صفحه ممکن نشد" });
    await waitForFrame(app);
    await app.find({ role: "link", name: "مشاهده کیف پول" });
    await app.session.executeScript("window.__restoreDates()");
    await app.click("link", "رفتن به صفحه اصلی");
    await app.waitForScreen("HomeScreen");
    await app.click("link", "کیف پول");
    await app.waitForScreen("WalletScreen");
  });

  test("opens its popups one at a time on a first sign-in", async ({ launcher }) => {
    await markPopupShown(launcher, false);
    await markPollInvited(launcher, false);
    await signIn(launcher);
    await waitForFrame(launcher);
    const open = async () =>
      (
        await launcher.session.executeScript<string[]>(
          "return [...document.querySelectorAll('[role=dialog][data-state=open] h2')].map((h) => h.innerText)",
        )
      ).map(plain);
    const seen: string[] = [];
    for (let turn = 0; turn < 2; turn++) {
      await waitFor(launcher, "the next popup", async () => (await open()).some((t) => !seen.includes(t)));
      // Both popups wait 2.5 s after their data arrives; well past that there is still one.
      await new Promise((resolve) => setTimeout(resolve, 4_000));
      const shown = await open();
      expect(shown).toHaveLength(1);
      seen.push(shown[0]!);
      await launcher.session.actions({ async: true }).sendKeys(Key.ESCAPE).perform();
    }
    expect(seen.sort()).toEqual([plain(popupAnnouncement.title), plain("نظرسنجی فارسی‌ساز")].sort());
    await waitFor(launcher, "no popup", async () => (await open()).length === 0);
  });

  describe.each([
    [1300, 640],
    [1920, 1080],
  ])("at %dx%d", (width, height) => {
    test("fits on home and on the pages whose title moves into the top bar", async ({ app }) => {
      await resize(app, width, height);
      await app.waitForScreen("HomeScreen");
      await app.find({ text: "تازه‌منتشرشده‌ها" });
      await expectFit(app, "home");

      await app.go("/store/demo-game");
      await app.find({ text: "Legend of Alborz", within: "main h1" });
      await scrollTitleIntoBar(app);
      await expectFit(app, "product");

      await app.go("/wallet");
      await app.find({ text: "۴۴۵٬۰۰۰", within: "[data-balance]" });
      await scrollTitleIntoBar(app);
      await expectFit(app, "wallet");

      await app.go("/support/tkt_1040");
      await app.waitForText("گزارش لانچر را پیوست کردم.");
      await scrollTitleIntoBar(app);
      await expectFit(app, "ticket");

      // The rail's last item is in reach, and it works.
      const signOut = await app.find({ role: "button", name: "خروج از حساب" });
      expect(await app.session.executeScript<boolean>(REACHABLE_SCRIPT, signOut)).toBe(true);
      await app.pointerClick({ role: "button", name: "خروج از حساب" });
      await app.find({ role: "heading", name: "ورود به حساب" });
    });
  });
});
