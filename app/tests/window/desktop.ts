import { spawn, type ChildProcess } from "node:child_process";
import { randomUUID } from "node:crypto";
import { readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { dirname } from "node:path";
import { fileURLToPath } from "node:url";

/**
 * The repository's root, and the build folder whose launcher the suite drives: `MAVLET_BUILD`
 * when set (`make test` drives the sanitizer build, build/asan), else what `make build` left.
 */
export const repoRoot = fileURLToPath(new URL("../../..", import.meta.url));
export const buildDir = process.env.MAVLET_BUILD ?? `${repoRoot}build`;

const SESSION_SCRIPTS = [
  `${repoRoot}tests/testing/desktop-session.sh`,
  `${repoRoot}tests/testing/with-secret-service.sh`,
  `${repoRoot}app/tests/window/services.sh`,
];
const START_LIMIT_MS = 30_000;
const STOP_LIMIT_MS = 15_000;

/** What services.sh reports once everything runs. */
export interface DesktopInfo {
  /** The local service (plain http); its control routes (/_sandbox/...) are here too. */
  serviceUrl: string;
  /** The service's launcher releases over TLS, the launcher's service address (empty without). */
  updaterUrl: string;
  driverPort: number;
  dialogAnswers: string;
  home: string;
  dataHome: string;
  configHome: string;
  cacheHome: string;
  runtimeDir: string;
  display: string;
}

/**
 * What the native file dialogs answer in the launcher of a driven run: the folder picker, the
 * file-open dialog and the save dialog; null (or left out) is a cancelled dialog. A save answer
 * ending in "/" is a folder that the proposed file name is put into.
 */
export interface DialogAnswers {
  folder?: string | null;
  file?: string | null;
  save?: string | null;
}

export interface Desktop {
  info: DesktopInfo;
  driverUrl: string;
  /** Every process of the desktop belongs to this process group. */
  processGroup: number;
  /** ...and has this value in MAVLET_WINDOW_DESKTOP, which it inherited. */
  marker: string;
  /** Read by the launcher at each dialog, so it may change between two dialogs. */
  setDialogAnswers(answers: DialogAnswers): void;
  /**
   * A second WebKitWebDriver, on the running launcher's own inspector address, and its address:
   * sessions there drive the program already running instead of starting one.
   */
  attachDriver(): Promise<string>;
  /** Ends every process of the desktop (launcher, driver, service, keyring, bus, display). */
  stop(): Promise<void>;
}

export interface DesktopOptions {
  /**
   * The launcher's service address is the local service's release host over TLS: its update
   * check and install reach the releases, while signing in cannot work (services.sh says why).
   */
  updater?: boolean;
}

/**
 * A desktop of its own for one test: a display the server picks, a private session bus, an
 * unlocked keyring, the local service and WebKitWebDriver, in fresh HOME and XDG folders. All of
 * it is one process group, ended together by `stop`, and it also ends by itself when this process
 * dies (its standard input closes).
 */
export async function startDesktop(options: DesktopOptions = {}): Promise<Desktop> {
  const marker = randomUUID();
  const child = spawn(SESSION_SCRIPTS[0]!, [...SESSION_SCRIPTS.slice(1), buildDir], {
    detached: true,
    stdio: ["pipe", "pipe", "pipe"],
    env: {
      ...process.env,
      MAVLET_WINDOW_DESKTOP: marker,
      MAVLET_WINDOW_UPDATER: options.updater ? "1" : "",
    },
  });
  let stderr = "";
  child.stderr!.on("data", (chunk: Buffer) => (stderr += chunk.toString()));
  const exited = new Promise<void>((resolve) => child.once("exit", () => resolve()));

  const stop = async () => {
    child.stdin!.end();
    const timer = new Promise<"late">((resolve) => setTimeout(resolve, STOP_LIMIT_MS, "late").unref());
    await Promise.race([exited, timer]);
    killGroup(child);
    await groupGone(child);
    // The session script removes its folders as it ends, but a web process that was still writing
    // its cache then can leave some behind; nothing writes there any more now.
    if (root) rmSync(root, { recursive: true, force: true });
  };

  let root: string | undefined;
  const lines = readLines(child);
  try {
    const ready = await lines.next("ready", START_LIMIT_MS, () => stderr);
    const info = JSON.parse(ready) as DesktopInfo;
    root = dirname(info.home);
    return {
      info,
      driverUrl: `http://127.0.0.1:${info.driverPort}`,
      processGroup: child.pid!,
      marker,
      setDialogAnswers: (answers) => writeFileSync(info.dialogAnswers, JSON.stringify(answers)),
      attachDriver: async () => {
        child.stdin!.write("attach\n");
        const port = await lines.next("attached", START_LIMIT_MS, () => stderr);
        if (!port) throw new Error(`no driver could attach to the launcher:\n${stderr}`);
        return `http://127.0.0.1:${port}`;
      },
      stop,
    };
  } catch (error) {
    await stop();
    throw error;
  }
}

/** Whatever of the group is still there (a helper process that ignored the orderly end). */
function killGroup(child: ChildProcess) {
  if (child.pid === undefined) return;
  try {
    process.kill(-child.pid, "SIGKILL");
  } catch {
    // The group has already gone.
  }
}

/**
 * Waits until no live process of the group is left: a SIGKILL is delivered, not yet carried out,
 * when kill() returns, so the next desktop (or the caller's check) would still see the dying ones.
 */
async function groupGone(child: ChildProcess) {
  if (child.pid === undefined) return;
  const deadline = Date.now() + STOP_LIMIT_MS;
  while (liveProcesses().some((p) => p.group === child.pid)) {
    if (Date.now() > deadline) throw new Error(`the test desktop's processes outlived SIGKILL`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

/** A process that has not ended (zombies excluded), with its process group. */
export interface LiveProcess {
  pid: number;
  group: number;
}

/** Every live process of the machine; one that ends while the list is read is left out. */
export function liveProcesses(): LiveProcess[] {
  const found: LiveProcess[] = [];
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      // After the command's closing parenthesis: state, parent, process group.
      const [state, , group] = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      if (state !== "Z") found.push({ pid: Number(entry), group: Number(group) });
    } catch {
      // Ended while the list was read.
    }
  }
  return found;
}

/**
 * The lines services.sh prints: "ready {JSON}" once, then "attached [PORT]" for each attach.
 * `next(word)` waits for the next line that begins with the word and gives the rest of it.
 */
function readLines(child: ChildProcess) {
  const waiting: { word: string; take: (rest: string) => void; fail: (why: string) => void }[] = [];
  const seen: string[] = [];
  let buffered = "";
  const deliver = () => {
    for (const waiter of [...waiting]) {
      const index = seen.findIndex((line) => line === waiter.word || line.startsWith(`${waiter.word} `));
      if (index < 0) continue;
      const [line] = seen.splice(index, 1);
      waiting.splice(waiting.indexOf(waiter), 1);
      waiter.take(line!.slice(waiter.word.length + 1));
    }
  };
  child.stdout!.on("data", (chunk: Buffer) => {
    buffered += chunk.toString();
    const complete = buffered.split("\n");
    buffered = complete.pop()!;
    seen.push(...complete);
    deliver();
  });
  // "close" comes once the output is all read, so the failure carries the whole report.
  child.once("close", (code: number | null) => {
    for (const waiter of waiting.splice(0)) waiter.fail(`exit ${code}`);
  });
  return {
    next(word: string, limit: number, stderr: () => string): Promise<string> {
      return new Promise((resolve, reject) => {
        const fail = (why: string) => {
          clearTimeout(timer);
          reject(new Error(`the test desktop gave no "${word}": ${why}\n${stderr()}`));
        };
        const timer = setTimeout(() => {
          waiting.splice(waiting.indexOf(waiter), 1);
          fail("no answer in time");
        }, limit);
        const waiter = {
          word,
          take: (rest: string) => {
            clearTimeout(timer);
            resolve(rest);
          },
          fail,
        };
        waiting.push(waiter);
        if (child.exitCode !== null) fail(`exit ${child.exitCode}`);
        deliver();
      });
    },
  };
}
