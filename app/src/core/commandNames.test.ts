import { readFileSync } from "node:fs";
import { beforeAll, describe, expect, it, vi } from "vitest";

/**
 * Every command the interface can send must be one the core routes: a misspelled name would only
 * show as "Command … not found" on the screen that sends it. The names are not listed here; they
 * are what the interface's own modules put on the bridge when every method of its command modules
 * (the command client, and the `api.ts` of each area), every action of the session store and every
 * progress subscription is called once.
 */
const commandModules = import.meta.glob<Record<string, unknown>>(["./client.ts", "../**/api.ts"]);

const root = new URL("../../../", import.meta.url);
const read = (path: string) => readFileSync(new URL(path, root), "utf8");

/** The core's command table: every `{"name", &handler, RunsAs::...}` entry. */
function coreCommands(): string[] {
  const table = read("src/lib/command_table.cpp");
  return [...table.matchAll(/\{"([a-z_]+)",\s*&\w+,\s*RunsAs::\w+\}/g)].map((m) => m[1]!);
}

/** The framework commands the page may send (the embedded configuration's permissions). */
function frameworkPermissions(): string[] {
  return (JSON.parse(read("config/launcher.json")) as { permissions: string[] }).permissions;
}

const sent = new Set<string>();

beforeAll(async () => {
  // The shell's bridge object, as the page sees it: it only notes what it is asked to send.
  vi.stubGlobal("window", {
    __MAVLET_BRIDGE__: {
      invoke: (cmd: string) => {
        sent.add(cmd);
        return Promise.resolve(null);
      },
      transformCallback: () => 1,
      unregisterCallback: () => {},
    },
  });
  const { useAuthStore } = await import("../session/authStore");
  const events = await import("./events");

  const calls: Promise<unknown>[] = [];
  const placeholders = ["p-1", "p-2", "p-3", "p-4", "p-5"];
  // The bridge's null answers fail most results' checks; each failure is taken at once, since the
  // next module's import would otherwise leave it unhandled for a turn.
  const call = (method: unknown) =>
    calls.push(
      Promise.resolve((method as (...a: unknown[]) => unknown)(...placeholders)).catch(() => undefined),
    );
  for (const load of Object.values(commandModules)) {
    // The objects of methods a module exports; its other exports (factories, types) are no commands.
    for (const exported of Object.values(await load())) {
      if (exported === null || typeof exported !== "object") continue;
      for (const method of Object.values(exported)) if (typeof method === "function") call(method);
    }
  }
  for (const action of Object.values(useAuthStore.getState())) {
    if (typeof action === "function")
      calls.push((action as (...a: unknown[]) => Promise<unknown>)(...placeholders).catch(() => {}));
  }
  await Promise.allSettled(calls);
  for (const subscribe of [events.onDownloadProgress, events.onInstallProgress, events.onUpdateProgress]) {
    subscribe(() => {});
  }
  // Subscriptions register on the bridge once its event module has loaded.
  await vi.waitFor(() => expect(sent).toContain("plugin:event|listen"));
});

describe("the command names of the interface", () => {
  it("are all in the core's command table", () => {
    const core = new Set(coreCommands());
    const ours = [...sent].filter((name) => !name.startsWith("plugin:"));
    const unknown = ours.filter((name) => !core.has(name));
    expect(unknown).toEqual([]);
  });

  it("cover every command of the core", () => {
    const missing = coreCommands().filter((name) => !sent.has(name));
    expect(missing).toEqual([]);
  });

  it("use only the framework commands the configuration grants", () => {
    const granted = new Set(frameworkPermissions());
    const framework = [...sent].filter((name) => name.startsWith("plugin:"));
    expect(framework.length).toBeGreaterThan(0);
    expect(framework.filter((name) => !granted.has(name))).toEqual([]);
  });

  it("read the core's table as it is written", () => {
    // A changed table layout would make the reader above find nothing and pass everything.
    expect(coreCommands().length).toBeGreaterThanOrEqual(67);
  });
});
