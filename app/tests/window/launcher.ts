import { mkdirSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { Capabilities, WebDriver, error as webdriverError, type WebElement } from "selenium-webdriver";
import { Executor, HttpClient } from "selenium-webdriver/http";
import { buildDir, repoRoot, type Desktop, type DialogAnswers } from "./desktop";

/** The interface's origin in the launcher's view. */
export const APP_ORIGIN = "mavlet://app";
/** Whichever build the suite drives, its pictures are in one place. */
export const artifactsDir = `${repoRoot}build/artifacts/window`;

const LAUNCHER = `${buildDir}/mavlet-launcher`;
const WAIT_MS = 15_000;
const SESSION_MS = 40_000;
const POLL_MS = 100;

/** Texts compared as a user reads them: without zero-width non-joiners and with single blanks. */
export const plain = (text: string) =>
  text
    .replace(/\u200c/g, "")
    .replace(/\s+/g, " ")
    .trim();

/**
 * What a finder looks for: a role with an accessible name, a visible text, or a field's label;
 * `within` (a CSS selector) keeps the search inside the first element it matches, for screens that
 * repeat a control (one install button per library tile), or to read one element's own text.
 */
type Target = ({ role: string; name: string } | { text: string } | { label: string }) & { within?: string };

/**
 * Runs in the page: the first visible element for the target, or null. Roles cover the elements
 * the interface uses (buttons, links, headings, text fields); a name matches the whole accessible
 * name (aria-label, else the text) before a part of it. A text finds the innermost element that
 * shows it. A label finds the field its <label> controls, else one with that aria-label or
 * placeholder.
 */
const FIND_SCRIPT = `
const target = arguments[0];
const plain = (s) => (s || "").replace(/\\u200c/g, "").replace(/\\s+/g, " ").trim();
const visible = (el) => el.getClientRects().length > 0 && getComputedStyle(el).visibility !== "hidden";
const ROLES = {
  button: 'button, [role="button"], input[type="submit"], input[type="button"]',
  link: 'a[href], [role="link"]',
  heading: 'h1, h2, h3, h4, h5, h6, [role="heading"]',
  navigation: 'nav, [role="navigation"]',
  textbox: 'input:not([type]), input[type="text"], input[type="email"], input[type="password"], input[type="search"], textarea, [role="textbox"]',
  checkbox: 'input[type="checkbox"], [role="checkbox"], [role="switch"]',
};
const root = target.within ? document.querySelector(target.within) : document;
const all = (selector) => (root ? [...root.querySelectorAll(selector)].filter(visible) : []);
if ("role" in target) {
  const wanted = plain(target.name);
  const nameOf = (el) => plain(el.getAttribute("aria-label") || el.innerText || el.value || el.title);
  const list = all(ROLES[target.role] || '[role="' + target.role + '"]');
  return list.find((el) => nameOf(el) === wanted) || list.find((el) => nameOf(el).includes(wanted)) || null;
}
if ("text" in target) {
  const wanted = plain(target.text);
  const shows = (el) => plain(el.innerText).includes(wanted);
  // Inside an element the element itself counts too: the text may be its own.
  const inside = target.within ? (root ? [root, ...root.querySelectorAll("*")] : []) : all("body *");
  const list = inside.filter(visible).filter(shows);
  return list.find((el) => ![...el.children].some(shows)) || null;
}
const wanted = plain(target.label);
const label = all("label").find((l) => plain(l.innerText) === wanted);
if (label && label.control) return label.control;
return all("input, textarea, select").find(
  (el) => plain(el.getAttribute("aria-label")) === wanted || plain(el.placeholder) === wanted) || null;
`;

/**
 * Runs in the page: with true, a transparent pixel in a corner changes its alpha by one step every
 * frame, so that the page paints; with false, it goes again.
 */
const REPAINT_SCRIPT = `
const on = arguments[0];
const old = document.getElementById("__repaint");
if (old) { cancelAnimationFrame(Number(old.dataset.frame)); old.remove(); }
if (!on) return;
const pixel = document.createElement("div");
pixel.id = "__repaint";
pixel.style.cssText = "position:fixed;top:0;left:0;width:1px;height:1px;z-index:2147483647;pointer-events:none";
document.documentElement.append(pixel);
let odd = false;
const tick = () => {
  odd = !odd;
  pixel.style.background = odd ? "rgba(0,0,0,0.004)" : "rgba(0,0,0,0)";
  pixel.dataset.frame = String(requestAnimationFrame(tick));
};
tick();
`;

/** Runs in the page: whether the element's box is the same two animation frames later. */
const STILL_SCRIPT = `
const [element, block, done] = arguments;
const box = () => JSON.stringify(element.getBoundingClientRect());
// Where the click would land: an element click scrolls the element into view as WebDriver does
// ("end"); a pointer does not scroll, so its element is brought to the middle of the window.
element.scrollIntoView({ block, inline: "nearest" });
const uncovered = () => {
  const r = element.getBoundingClientRect();
  const top = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
  return top !== null && (top === element || element.contains(top));
};
const before = box();
requestAnimationFrame(() => requestAnimationFrame(() => done(box() === before && uncovered())));
`;

/**
 * Runs in the page: notes the text of every toast that appears, so that a failed wait can tell what
 * the screen reported even after the toast has gone.
 */
const TOAST_LOG_SCRIPT = `
if (!window.__toastsSeen) {
  window.__toastsSeen = [];
  const note = (el) => window.__toastsSeen.push(el.innerText.trim());
  new MutationObserver((changes) => {
    for (const change of changes)
      for (const node of change.addedNodes)
        if (node.nodeType === 1) {
          if (node.matches("[data-toast]")) note(node);
          node.querySelectorAll("[data-toast]").forEach(note);
        }
  }).observe(document.documentElement, { childList: true, subtree: true });
}
`;

function describe(target: Target): string {
  const where = target.within ? ` in ${target.within}` : "";
  if ("role" in target) return `${target.role} "${target.name}"${where}`;
  if ("text" in target) return `text "${target.text}"${where}`;
  return `field "${target.label}"${where}`;
}

/**
 * The real launcher in its window, driven over WebDriver: started by WebKitWebDriver inside the
 * test's desktop with "--automation", so the session drives the launcher's own view, with its
 * bridge, its keyring and the local service behind it.
 */
export class Launcher {
  /** Whether the session was opened on the running program (after `killPage`), not by starting it. */
  private attached = false;

  private constructor(
    readonly desktop: Desktop,
    private driver: WebDriver,
  ) {}

  static async start(desktop: Desktop): Promise<Launcher> {
    const launcher = new Launcher(desktop, await openSession(desktop, desktop.driverUrl));
    await launcher.noteToasts();
    return launcher;
  }

  /** The WebDriver session itself, for what the helpers below do not cover. */
  get session(): WebDriver {
    return this.driver;
  }

  /** Ends the launcher's process (the driver ends the program it started) and waits until it is gone. */
  async quit(): Promise<void> {
    try {
      await this.driver.quit();
    } catch {
      // The launcher keeps its one window open when asked to close it, so the driver reports
      // the window as gone while it ends the process anyway.
    }
    if (this.attached) {
      // A session opened on the running program leaves it running when it ends.
      for (const { pid } of processesOf(this.desktop, "mavlet-launcher")) process.kill(pid, "SIGTERM");
      this.attached = false;
    }
    // A launcher still on its way out would take the next start as a second instance and hand it
    // over, so the next session would find no window: wait until no launcher of this desktop is
    // left, whoever its parent is by now.
    const deadline = Date.now() + WAIT_MS;
    while (launchersOf(this.desktop).length > 0) {
      if (Date.now() > deadline) {
        throw new Error(
          `the launcher did not end with its session: ${JSON.stringify(launchersOf(this.desktop))}`,
        );
      }
      await new Promise((resolve) => setTimeout(resolve, POLL_MS));
    }
  }

  /** Quits and starts the launcher again in the same desktop: same keyring, same data folders. */
  async restart(): Promise<void> {
    await this.quit();
    this.driver = await openSession(this.desktop, this.desktop.driverUrl);
    await this.noteToasts();
  }

  /**
   * Kills the page's web process, as a crash inside WebKit does, and drives on. WebDriver ends a
   * session whose page has crashed, while the launcher lives on and brings its page back by
   * itself; so the road goes on in a session opened on the running launcher by a second driver.
   */
  async killPage(): Promise<void> {
    const launchers = new Set(processesOf(this.desktop, "mavlet-launcher").map((p) => p.pid));
    // The command is cut to 15 characters.
    const pages = processesOf(this.desktop, "WebKitWebProces").filter((p) => launchers.has(p.parent));
    if (pages.length === 0) throw new Error("the launcher has no web process to kill");
    for (const { pid } of pages) process.kill(pid, "SIGKILL");
    await this.until(
      () =>
        this.driver.executeScript("return 1").then(
          () => false,
          (error: unknown) => error instanceof webdriverError.NoSuchSessionError,
        ),
      "the driver to end the session of the crashed page",
      WAIT_MS,
    );
    this.driver = await openSession(this.desktop, await this.desktop.attachDriver());
    this.attached = true;
  }

  /** The interface's address: its path and query. */
  async location(): Promise<string> {
    return this.driver.executeScript<string>("return location.pathname + location.search");
  }

  /** Opens an address of the interface ("/library") as a reload there would. */
  async go(path: string): Promise<void> {
    await this.driver.get(APP_ORIGIN + path);
    await this.noteToasts();
  }

  async reload(): Promise<void> {
    await this.driver.navigate().refresh();
    await this.noteToasts();
  }

  /** The texts of the toasts shown since the page was loaded (or the session started). */
  async toasts(): Promise<string[]> {
    return this.driver.executeScript<string[]>("return window.__toastsSeen || []");
  }

  private async noteToasts(): Promise<void> {
    await this.driver.executeScript(TOAST_LOG_SCRIPT);
  }

  /** The page's visible text, compared as `plain` does. */
  async text(): Promise<string> {
    return plain(
      await this.driver.executeScript<string>("return document.body ? document.body.innerText : ''"),
    );
  }

  async waitForText(text: string, timeout = WAIT_MS): Promise<void> {
    const wanted = plain(text);
    await this.until(async () => (await this.text()).includes(wanted), `text "${text}"`, timeout);
  }

  async waitForTextGone(text: string, timeout = WAIT_MS): Promise<void> {
    const wanted = plain(text);
    await this.until(async () => !(await this.text()).includes(wanted), `no text "${text}"`, timeout);
  }

  /** Waits for the screen of that name (its `data-screen` mark) to be shown. */
  async waitForScreen(name: string, timeout = WAIT_MS): Promise<void> {
    await this.until(
      () =>
        this.driver.executeScript<boolean>(
          "return !!document.querySelector('[data-screen=\"' + arguments[0] + '\"]')",
          name,
        ),
      `screen ${name}`,
      timeout,
    );
  }

  async find(target: Target, timeout = WAIT_MS): Promise<WebElement> {
    let found: WebElement | null = null;
    await this.until(
      async () => {
        found = await this.driver.executeScript<WebElement | null>(FIND_SCRIPT, target);
        return found !== null;
      },
      describe(target),
      timeout,
    );
    return found!;
  }

  /**
   * Clicks the element of that role and accessible name ("button", "ورود"), inside the element
   * `within` selects when given.
   */
  async click(role: string, name: string, within?: string): Promise<void> {
    await this.clickWhenStill({ role, name, within });
  }

  /** Clicks the innermost element showing that text. */
  async clickText(text: string): Promise<void> {
    await this.clickWhenStill({ text });
  }

  /** Clicks the field of that label (a box ticked by its text), once it has stopped moving. */
  async clickLabel(label: string): Promise<void> {
    await this.clickWhenStill({ label });
  }

  /** Types into the field of that label (or aria-label, or placeholder), replacing its value. */
  async type(label: string, value: string): Promise<void> {
    const field = await this.find({ label });
    await field.clear();
    await field.sendKeys(value);
  }

  /** The answers of the next native dialogs (folder picker, file-open, save). */
  answerDialogs(answers: DialogAnswers): void {
    this.desktop.setDialogAnswers(answers);
  }

  pickFolder(path: string | null): void {
    this.answerDialogs({ folder: path });
  }

  pickFile(path: string | null): void {
    this.answerDialogs({ file: path });
  }

  saveTo(path: string | null): void {
    this.answerDialogs({ save: path });
  }

  /**
   * Keeps a picture of the window's page as build/artifacts/window/NAME.png. WebKit takes the
   * picture at the page's next paint; a page painted without composited layers (as under Xvfb)
   * paints only when something on it changes, so a still screen would never hand one over. A
   * pixel the eye cannot see is changed every frame until the picture is there.
   */
  async screenshot(name: string): Promise<string> {
    mkdirSync(artifactsDir, { recursive: true });
    const file = `${artifactsDir}/${name}.png`;
    await this.driver.executeScript(REPAINT_SCRIPT, true);
    try {
      writeFileSync(file, await this.driver.takeScreenshot(), "base64");
    } finally {
      await this.driver.executeScript(REPAINT_SCRIPT, false).catch(() => undefined);
    }
    return file;
  }

  /**
   * A click lands where the element was measured; screens that slide or scale in would take it
   * somewhere else, and a dialog's backdrop still fading out would take it instead, so it waits
   * until the element has kept its place over two frames and nothing lies over its middle.
   */
  private async clickWhenStill(target: Target): Promise<void> {
    await (await this.findStill(target)).click();
  }

  /**
   * Clicks the target with WebDriver's pointer: the mouse moves to the element's middle, presses
   * and releases there, as a user's mouse does (an element click may take other ways to the
   * element, such as activating it directly).
   */
  async pointerClick(target: Target): Promise<void> {
    // Content that arrives above the element after it was measured (a list filling in on a busy
    // machine) can push it out of the window before the pointer gets there: then it is brought
    // back and measured again, until it stays in the window long enough to be clicked.
    await this.until(
      async () => {
        const element = await this.findStill(target, "center");
        try {
          await this.driver.actions({ async: true }).move({ origin: element }).click().perform();
          return true;
        } catch (error) {
          if (error instanceof webdriverError.MoveTargetOutOfBoundsError) return false;
          throw error;
        }
      },
      `${describe(target)} to stay in the window until the pointer clicks it`,
      WAIT_MS,
    );
  }

  private async findStill(target: Target, block: "end" | "center" = "end"): Promise<WebElement> {
    const element = await this.find(target);
    await this.until(
      () => this.driver.executeAsyncScript<boolean>(STILL_SCRIPT, element, block),
      `${describe(target)} to stop moving and be uncovered`,
      WAIT_MS,
    );
    return element;
  }

  private async until(check: () => Promise<boolean>, what: string, timeout: number): Promise<void> {
    try {
      await this.driver.wait(check, timeout, undefined, POLL_MS);
    } catch (error) {
      const seen = await this.text().catch(() => "(the page cannot be read)");
      const where = await this.location().catch(() => "?");
      const toasts = await this.toasts().catch(() => []);
      throw new Error(
        `waited ${timeout} ms for ${what} on ${where}; toasts so far: ${JSON.stringify(toasts)}; the window shows: ${seen.slice(0, 600)}`,
        {
          cause: error,
        },
      );
    }
  }
}

/**
 * The live processes of a desktop with that command name: every process of the desktop carries
 * its marker in its environment. One that has ended but is not reaped yet does not count.
 */
export function processesOf(desktop: Desktop, command: string): { pid: number; parent: number }[] {
  const found: { pid: number; parent: number }[] = [];
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if (readFileSync(`/proc/${entry}/comm`, "utf8").trim() !== command) continue;
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      // "PID (NAME) STATE PPID ...": the name may hold blanks and parentheses.
      const [state, parent] = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      if (state === "Z") continue;
      if (
        readFileSync(`/proc/${entry}/environ`, "utf8").includes(`MAVLET_WINDOW_DESKTOP=${desktop.marker}`)
      ) {
        found.push({ pid: Number(entry), parent: Number(parent) });
      }
    } catch {
      // The process ended while the list was read.
    }
  }
  return found;
}

/** The live launcher processes of a desktop, as "PID/PARENT", for the failure texts. */
function launchersOf(desktop: Desktop): string[] {
  return processesOf(desktop, "mavlet-launcher").map((p) => `${p.pid}/${p.parent}`);
}

/**
 * WebKitWebDriver picks a free port for the launcher's inspector and lets go of it before the
 * launcher binds it: on a busy machine another process (an outgoing connection of a test beside
 * this one) can take it in between, and the driver then waits for ever for a launcher it cannot
 * reach. The launcher says so in the driver's log.
 */
const INSPECTOR_TAKEN =
  /Failed to start remote inspector server on ([\d.]+:\d+)[^\n]*Address already in use/g;

class InspectorTaken extends Error {}

function driverLog(desktop: Desktop): string {
  try {
    return readFileSync(`${desktop.info.home}/driver.log`, "utf8");
  } catch {
    return "(no driver log)";
  }
}

/** The inspector addresses launchers of the desktop could not bind, in the order they said so. */
const takenInspectors = (desktop: Desktop) =>
  [...driverLog(desktop).matchAll(INSPECTOR_TAKEN)].map((found) => found[1]!);

/**
 * A session from the driver at `driverUrl`: the desktop's own driver starts the launcher; a
 * driver attached to the running launcher (`Desktop.attachDriver`) drives that one. A launcher
 * whose inspector port was taken is ended and started once more, on a port the driver picks anew.
 */
async function openSession(desktop: Desktop, driverUrl: string): Promise<WebDriver> {
  const own = driverUrl === desktop.driverUrl;
  const before = takenInspectors(desktop).length;
  try {
    return await tryOpenSession(desktop, driverUrl, own ? before : null);
  } catch (error) {
    if (!(error instanceof InspectorTaken)) throw error;
    const lost = takenInspectors(desktop).slice(before);
    for (const launcher of processesOf(desktop, "mavlet-launcher")) {
      try {
        const environ = readFileSync(`/proc/${launcher.pid}/environ`, "utf8");
        if (lost.some((address) => environ.includes(`WEBKIT_INSPECTOR_SERVER=${address}\0`))) {
          process.kill(launcher.pid, "SIGKILL");
        }
      } catch {
        // Already gone.
      }
    }
    return await tryOpenSession(desktop, driverUrl, null);
  }
}

/** One try; `taken` is how many taken inspectors the log held before it, when they are watched. */
async function tryOpenSession(desktop: Desktop, driverUrl: string, taken: number | null): Promise<WebDriver> {
  const capabilities = new Capabilities(
    driverUrl === desktop.driverUrl
      ? { "webkitgtk:browserOptions": { binary: LAUNCHER, args: ["--automation"] } }
      : {},
  );
  const executor = new Executor(new HttpClient(driverUrl));
  const driver = WebDriver.createSession(executor, capabilities);
  // The driver waits for ever for a program that ended before it could connect; a bounded wait
  // turns that into a failure that says what is left of the launcher.
  let timer: NodeJS.Timeout | undefined;
  let watch: NodeJS.Timeout | undefined;
  const late = new Promise<never>((_, reject) => {
    timer = setTimeout(() => {
      const launchers = launchersOf(desktop);
      reject(
        new Error(
          `no WebDriver session after ${SESSION_MS} ms; launchers (pid/parent): ${JSON.stringify(launchers)}; its log: ${driverLog(desktop)}`,
        ),
      );
    }, SESSION_MS);
    if (taken !== null) {
      watch = setInterval(() => {
        if (takenInspectors(desktop).length > taken) reject(new InspectorTaken(driverLog(desktop)));
      }, POLL_MS);
    }
  });
  try {
    await Promise.race([driver.getSession(), late]);
  } catch (error) {
    // The abandoned request ends when its launcher does; nothing waits for its answer.
    driver.getSession().catch(() => undefined);
    throw error;
  } finally {
    clearTimeout(timer);
    clearInterval(watch);
  }
  return driver;
}
