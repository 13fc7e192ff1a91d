/**
 * The launcher's window as a user meets it, measured in the real window (`bench/window.sh` runs
 * this through `vitest run --project bench`): WebKitWebDriver under Xvfb, the local service, a
 * private bus, a real keyring and a tray host, signed in as the demo account.
 *
 * - frames on home: how many frames the page draws a second at rest (its animation frames), and
 *   how many pictures the window receives a second while home scrolls;
 * - a typed key on screen: from a key sent to the X server to the first picture that shows it, over
 *   50 keys, in the top bar's search on home, the library filter, the store search and the comment
 *   box, beside the trivial page's own field;
 * - quiet at rest: the CPU time of the launcher's processes (UI, web and network process) over 30 s
 *   idle and focused on home, and over 30 s hidden to the tray, beside the trivial page's at rest
 *   and repainting its whole window as often as the lite background draws;
 * - flat over a session: the launcher's memory (PSS of its processes) after one round of route
 *   changes among home, the store, a product page, the library, the wallet, the poll and support,
 *   and after 200 of them.
 *
 * The figures go to the file MAVLET_BENCH_REPORT names, as lines the script prints.
 */
import { execFileSync, spawn, type ChildProcess } from "node:child_process";
import { readdirSync, readFileSync, writeFileSync } from "node:fs";
import { test } from "vitest";
import { buildDir, startDesktop, type Desktop } from "../../app/tests/window/desktop";
import { markPollInvited, markPopupShown, signIn, waitForFrame } from "../../app/tests/window/fixture";
import { Launcher, processesOf } from "../../app/tests/window/launcher";

const REST_S = 30;
const KEYS = 50;
const ROUTE_CHANGES = 200;
const SETTLE_MS = 5_000;
const CLOCK_TICKS = Number(execFileSync("getconf", ["CLK_TCK"]).toString().trim());

const targets = { fps: 30, keyMs: 50, restPercent: 10, hiddenPercent: 1, growthMb: 50 };

const lines: string[] = [];
let missed = 0;
const say = (line: string) => lines.push(line);
const verdict = (ok: boolean, target: string) => {
  if (!ok) missed += 1;
  return `(target ${target})  ${ok ? "ok" : "MISSED"}`;
};
/** Turned false when an anchor was painted otherwise than the launcher: figures over it then miss. */
let alike = true;
/** The verdict of a figure measured over the trivial page: no comparison over an unlike anchor. */
const anchoredVerdict = (ok: boolean, target: string) => {
  if (alike) return verdict(ok, target);
  missed += 1;
  return `(target ${target})  NOT COMPARED`;
};
const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));
const median = (values: number[]) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor((sorted.length - 1) / 2)] ?? NaN;
};
const percentile = (values: number[], share: number) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil(share * sorted.length) - 1)] ?? NaN;
};

/** The process and every process below it, from their parent links in /proc. */
function processTree(root: number): number[] {
  const children = new Map<number, number[]>();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const parent = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      children.set(parent, [...(children.get(parent) ?? []), Number(entry)]);
    } catch {
      // Ended while the list was read.
    }
  }
  const tree = [root];
  for (let i = 0; i < tree.length; i++) tree.push(...(children.get(tree[i]!) ?? []));
  return tree;
}

/** CPU seconds (user and system) the processes have used so far. */
function cpuSeconds(pids: number[]): number {
  let ticks = 0;
  for (const pid of pids) {
    try {
      const fields = readFileSync(`/proc/${pid}/stat`, "utf8").split(") ")[1]!.split(" ");
      ticks += Number(fields[11]) + Number(fields[12]);
    } catch {
      // Ended meanwhile: its time is lost to both ends of the measure.
    }
  }
  return ticks / CLOCK_TICKS;
}

/** The share of one core (in percent) the process tree used over `seconds` from now. */
async function restPercent(root: number, seconds: number): Promise<number> {
  const pids = processTree(root);
  const before = cpuSeconds(pids);
  const started = Date.now();
  await sleep(seconds * 1000);
  return (100 * (cpuSeconds(pids) - before)) / ((Date.now() - started) / 1000);
}

/** Proportional set size of the process tree, in MB. */
function pssMb(root: number): number {
  let kib = 0;
  for (const pid of processTree(root)) {
    try {
      const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
      kib += Number(/^Pss:\s+(\d+)/m.exec(rollup)?.[1] ?? 0);
    } catch {
      // Ended meanwhile.
    }
  }
  return (kib * 1024) / 1e6;
}

/** The environment of the desktop's own processes: its display, bus and folders. */
function desktopEnvironment(desktop: Desktop): NodeJS.ProcessEnv {
  const [driver] = processesOf(desktop, "WebKitWebDriver");
  if (!driver) throw new Error("the desktop has no WebKitWebDriver");
  const env: NodeJS.ProcessEnv = {};
  for (const entry of readFileSync(`/proc/${driver.pid}/environ`, "utf8").split("\0")) {
    const equals = entry.indexOf("=");
    if (equals > 0) env[entry.slice(0, equals)] = entry.slice(equals + 1);
  }
  return env;
}

/** Starts a program of the build in the desktop; resolves once it printed `ready` (when asked). */
async function startInDesktop(
  env: NodeJS.ProcessEnv,
  program: string,
  ready?: string,
  args: string[] = [],
): Promise<ChildProcess> {
  const child = spawn(`${buildDir}/${program}`, args, { env, stdio: ["ignore", "pipe", "inherit"] });
  if (ready) {
    await new Promise<void>((resolve, reject) => {
      let out = "";
      child.stdout!.on("data", (chunk: Buffer) => {
        out += chunk.toString();
        if (out.includes(ready)) resolve();
      });
      child.once("exit", () => reject(new Error(`${program} ended before it was ready`)));
    });
  }
  return child;
}

/** How the web processes below `pid` paint, as mavlet-window-probe reads them: "cpu flat", ... */
function paintingOf(env: NodeJS.ProcessEnv, pid: number): string {
  const modes = probe(env, pid, "painting")
    .split("\n")
    .filter((line) => line.startsWith("painting "))
    .map((line) => line.split(" ").slice(2).join(" "));
  return [...new Set(modes)].join(" + ") || "no web process";
}

function probe(env: NodeJS.ProcessEnv, pid: number, ...args: (string | number)[]): string {
  return execFileSync(`${buildDir}/mavlet-window-probe`, [String(pid), ...args.map(String)], {
    env,
    timeout: 300_000,
  }).toString();
}

/** The window of the process: its pictures over a few seconds, as "pictures a second". */
function picturesPerSecond(env: NodeJS.ProcessEnv, pid: number, seconds: number): number {
  const [, count, elapsed] = probe(env, pid, "frames", seconds).trim().split(" ");
  return Number(count) / Number(elapsed);
}

/** Milliseconds from each key to its picture, typed into the field at that place of the window. */
function keyLatencies(env: NodeJS.ProcessEnv, pid: number, box: Box): number[] {
  const out = probe(env, pid, "keys", KEYS, box.x, box.y, box.width, box.height);
  const keys = out
    .trim()
    .split("\n")
    .filter((line) => line.startsWith("key "));
  // A key that never showed counts as the longest wait the probe allows.
  return keys.map((line) => (line === "key lost" ? 2000 : Number(line.slice(4))));
}

interface Box {
  x: number;
  y: number;
  width: number;
  height: number;
}

/** Runs in the page: the animation frames it draws a second over the given milliseconds. */
const FRAME_RATE = `
const [ms, done] = arguments;
let frames = 0;
const start = performance.now();
const tick = () => {
  frames += 1;
  if (performance.now() - start < ms) requestAnimationFrame(tick);
  else done((frames * 1000) / (performance.now() - start));
};
requestAnimationFrame(tick);
`;

/** Runs in the page: scrolls the frame's scroller a little every animation frame, for the given ms. */
const SCROLL = `
const [ms] = arguments;
const main = document.querySelector("[data-main-scroll]");
const start = performance.now();
let step = 3;
const tick = () => {
  if (main.scrollTop + main.clientHeight >= main.scrollHeight - 4) step = -3;
  if (main.scrollTop <= 0) step = 3;
  main.scrollTop += step;
  if (performance.now() - start < ms) requestAnimationFrame(tick);
};
requestAnimationFrame(tick);
`;

/** Runs in the page: an address of the interface opened as its own links do, without a reload. */
const GO = `
history.pushState(null, "", arguments[0]);
dispatchEvent(new PopStateEvent("popstate"));
`;

/** Runs in the page: focuses the field, brings it into view, and answers its box in the window. */
const FIELD = `
const field = document.querySelector(arguments[0]);
if (!field) return null;
field.scrollIntoView({ block: "center" });
field.focus();
const r = field.getBoundingClientRect();
return { x: Math.round(r.x) + 8, y: Math.round(r.y) + 2, width: Math.round(r.width) - 16, height: Math.round(r.height) - 4 };
`;

async function go(launcher: Launcher, path: string, screen: string): Promise<void> {
  await launcher.session.executeScript(GO, path);
  await launcher.waitForScreen(screen, 30_000);
}

async function field(launcher: Launcher, selector: string): Promise<Box> {
  let box: Box | null = null;
  await launcher.session.wait(
    async () => (box = await launcher.session.executeScript<Box | null>(FIELD, selector)) !== null,
    30_000,
  );
  // The field's own focus ring and the screen's entrance are done before the first key.
  await sleep(1500);
  return (await launcher.session.executeScript<Box>(FIELD, selector)) ?? box!;
}

function reportKeys(what: string, latencies: number[], trivialMedian: number) {
  const mid = median(latencies);
  say(
    `  ${what.padEnd(26)} median ${mid.toFixed(1).padStart(6)} ms   90% within ${percentile(latencies, 0.9)
      .toFixed(1)
      .padStart(
        6,
      )} ms   trivial page ${trivialMedian.toFixed(1).padStart(5)} ms  ${verdict(mid <= targets.keyMs, `<= ${targets.keyMs} ms`)}`,
  );
}

/** The rail's routes and a product page, in the order a round visits them, ending on home. */
const ROUND: [string, string][] = [
  ["/store", "StoreScreen"],
  ["/store/demo-game", "ProductScreen"],
  ["/library", "LibraryScreen"],
  ["/wallet", "WalletScreen"],
  ["/poll", "PollScreen"],
  ["/support", "SupportScreen"],
  ["/", "HomeScreen"],
];

/** The parts to measure: BENCH_WINDOW_PARTS="keys,memory" measures only those (all by default). */
const PARTS = new Set((process.env.BENCH_WINDOW_PARTS || "frames,keys,memory,rest").split(","));

interface Run {
  env: NodeJS.ProcessEnv;
  launcher: Launcher;
  ui: number;
  trivialRest: number;
  trivialKeys: number;
  repaintRest: number;
}

async function frames({ env, launcher, ui }: Run) {
  say("frames on home:");
  const pageFps = await launcher.session.executeAsyncScript<number>(FRAME_RATE, 4000);
  say(
    `  ${"the page's own, at rest".padEnd(36)} ${pageFps.toFixed(1).padStart(6)} a second  ${verdict(pageFps >= targets.fps, `>= ${targets.fps}`)}`,
  );
  await launcher.session.executeScript(SCROLL, 5000);
  const scrollFps = picturesPerSecond(env, ui, 4);
  say(
    `  ${"pictures while it scrolls".padEnd(36)} ${scrollFps.toFixed(1).padStart(6)} a second  ${verdict(scrollFps >= targets.fps, `>= ${targets.fps}`)}`,
  );
  await sleep(1500);
  await launcher.session.executeScript('document.querySelector("[data-main-scroll]").scrollTop = 0');
}

async function keys({ env, launcher, ui, trivialKeys }: Run) {
  say(`a typed key on screen, ${KEYS} keys each:`);
  const fields: [string, string, string, string][] = [
    ["home, the top bar's search", "/", "HomeScreen", "[data-quick-search] input"],
    ["the library filter", "/library", "LibraryScreen", "#library-q"],
    ["the store search", "/store/search", "SearchScreen", "main input"],
    ["the comment box", "/store/demo-game", "ProductScreen", "main textarea"],
  ];
  for (const [what, path, screen, selector] of fields) {
    await launcher.session.executeScript("document.activeElement && document.activeElement.blur()");
    await go(launcher, path, screen);
    reportKeys(what, keyLatencies(env, ui, await field(launcher, selector)), trivialKeys);
  }
  await launcher.session.executeScript("document.activeElement && document.activeElement.blur()");
}

/**
 * A session of route changes, as a user goes about the launcher; each change waits for its screen,
 * and the memory is read on home after a pause for the page's collector.
 */
async function memory({ launcher, ui }: Run) {
  await go(launcher, "/", "HomeScreen");
  let changes = 0;
  const series: number[] = [];
  const round = async () => {
    for (const [path, screen] of ROUND) {
      await go(launcher, path, screen);
      changes += 1;
    }
    await sleep(SETTLE_MS);
    series.push(pssMb(ui));
  };
  await round();
  const firstChanges = changes;
  while (changes < ROUTE_CHANGES) await round();
  const [first, last] = [series[0]!, series[series.length - 1]!];
  say(`memory (PSS) over a session of route changes among ${ROUND.map(([path]) => path).join(" ")}:`);
  say(
    `  after the first round (${firstChanges})   ${first.toFixed(1).padStart(7)} MB   after ${changes}   ${last.toFixed(1).padStart(7)} MB   grown ${(last - first).toFixed(1).padStart(6)} MB  ${verdict(last - first <= targets.growthMb, `<= ${targets.growthMb} MB`)}`,
  );
  say(`  after each round, MB: ${series.map((mb) => mb.toFixed(0)).join(" ")}`);
}

async function rest({ env, launcher, ui, trivialRest, repaintRest }: Run) {
  await go(launcher, "/", "HomeScreen");
  await sleep(SETTLE_MS);
  const focused = await launcher.session.executeScript<boolean>("return document.hasFocus()");
  const homeRest = await restPercent(ui, REST_S);
  // As the window's close button does: the launcher hides to the tray.
  probe(env, ui, "close");
  await sleep(SETTLE_MS);
  const visible = await launcher.session.executeScript<string>("return document.visibilityState");
  const hiddenRest = await restPercent(ui, REST_S);
  say(
    `CPU at rest over ${REST_S} s, in percent of one core (the trivial page at rest: ${trivialRest.toFixed(1)}):`,
  );
  say(
    `  ${`on home, ${focused ? "focused" : "NOT FOCUSED"}`.padEnd(36)} ${homeRest.toFixed(1).padStart(6)}   over the page ${(homeRest - trivialRest).toFixed(1).padStart(6)}  ${anchoredVerdict(homeRest - trivialRest <= targets.restPercent, `<= ${targets.restPercent}`)}`,
  );
  say(
    `  ${"the trivial page, repainting".padEnd(36)} ${repaintRest.toFixed(1).padStart(6)}   over the page ${(repaintRest - trivialRest).toFixed(1).padStart(6)}  (its whole window 8 times a second: the least the background costs in lite mode)`,
  );
  say(
    `  ${`hidden to the tray (page ${visible})`.padEnd(36)} ${hiddenRest.toFixed(1).padStart(6)}   over the page ${(hiddenRest - trivialRest).toFixed(1).padStart(6)}  ${anchoredVerdict(hiddenRest - trivialRest <= targets.hiddenPercent, `<= ${targets.hiddenPercent}`)}`,
  );
}

test("the launcher's window", { timeout: 30 * 60_000 }, async () => {
  const desktop = await startDesktop();
  const started: ChildProcess[] = [];
  let launcher: Launcher | undefined;
  try {
    const env = desktopEnvironment(desktop);
    started.push(await startInDesktop(env, "mavlet-tray-host", "ready"));

    // The anchor first, alone on the display: the trivial page at rest and its own field.
    const trivial = await startInDesktop(env, "mavlet-trivial-page");
    started.push(trivial);
    await sleep(SETTLE_MS);
    const paintings = [["the trivial page", paintingOf(env, trivial.pid!)]];
    const trivialRest = PARTS.has("rest") ? await restPercent(trivial.pid!, REST_S) : NaN;
    const trivialKeys = PARTS.has("keys")
      ? median(keyLatencies(env, trivial.pid!, { x: 56, y: 164, width: 304, height: 24 }))
      : NaN;
    trivial.kill("SIGTERM");
    // The same page repainting its whole window at the lite background's 8 frames a second: where
    // the webview paints without layers, the floor under the launcher's figure on home.
    let repaintRest = NaN;
    if (PARTS.has("rest")) {
      const repainting = await startInDesktop(env, "mavlet-trivial-page", undefined, ["--repaint-window"]);
      started.push(repainting);
      await sleep(SETTLE_MS);
      paintings.push(["the trivial page, repainting", paintingOf(env, repainting.pid!)]);
      repaintRest = await restPercent(repainting.pid!, REST_S);
      repainting.kill("SIGTERM");
    }

    launcher = await Launcher.start(desktop);
    await markPopupShown(launcher, true);
    await markPollInvited(launcher, true);
    await signIn(launcher);
    await waitForFrame(launcher);
    await launcher.waitForScreen("HomeScreen");
    const [ui] = processesOf(desktop, "mavlet-launcher");
    if (!ui) throw new Error("no launcher process");
    await sleep(SETTLE_MS);
    // An anchor counts only painted as the launcher paints in this run: the same build, display,
    // desktop and folders are given; the painting is read off each side's web processes.
    paintings.push(["the launcher", paintingOf(env, ui.pid)]);
    say("how each side's web processes painted:");
    for (const [who, how] of paintings) say(`  ${who!.padEnd(36)} ${how}`);
    alike = paintings.every(([, how]) => how === paintings.at(-1)![1]);
    if (!alike) {
      say("  NOT COMPARED: an anchor painted otherwise than the launcher, so it is no anchor");
      missed += 1;
    }

    const run: Run = { env, launcher, ui: ui.pid, trivialRest, trivialKeys, repaintRest };
    // Rest comes last: it ends with the window hidden.
    for (const [name, part] of [
      ["frames", frames],
      ["keys", keys],
      ["memory", memory],
      ["rest", rest],
    ] as const) {
      if (PARTS.has(name)) await part(run);
    }
  } finally {
    for (const child of started) child.kill("SIGTERM");
    await launcher?.quit().catch(() => undefined);
    await desktop.stop();
    writeFileSync(process.env.MAVLET_BENCH_REPORT ?? "/dev/stdout", JSON.stringify({ lines, missed }));
  }
});
