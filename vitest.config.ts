import { availableParallelism } from "node:os";
import { defineConfig } from "vitest/config";

// One test file a core: a file's Chromium or launcher window, its server and the test itself
// take turns rather than each filling a core.
const cores = availableParallelism();

export default defineConfig({
  test: {
    projects: [
      {
        test: {
          name: "unit",
          environment: "node",
          include: ["app/src/**/*.test.ts", "packages/ui/src/**/*.test.ts"],
          // The command-name test imports every module of the interface in its set-up; the first
          // transform of all of them takes longer than the default 10 s on a busy machine.
          hookTimeout: 60_000,
          // A limit for a test that hangs: the lint test's first run of ESLint loads the whole
          // TypeScript project, which on a busy machine took longer than the default 5 s.
          testTimeout: 60_000,
        },
        define: {
          __MAVLET_SITE_ORIGIN__: JSON.stringify("https://mavlet.ir"),
          __MAVLET_DONATION_ORIGIN__: JSON.stringify("https://daramet.com"),
        },
      },
      {
        test: {
          name: "browser",
          environment: "node",
          include: ["app/tests/browser/**/*.test.ts"],
          // Each file has its own Chromium and server.
          maxWorkers: cores,
          // A limit for a test that hangs, not a measure of speed: on a busy machine tests that
          // take 2 s on a quiet one took 20 to 30 s.
          testTimeout: 120_000,
          hookTimeout: 60_000,
          // A poll waits for what the page will do: on a busy machine a screen can take longer than
          // the default second to subscribe or to draw, and a poll only fails when it never does.
          expect: { poll: { timeout: 15_000 } },
        },
      },
      {
        test: {
          // The real launcher in its window, driven through WebKitWebDriver (app/tests/window);
          // needs the native build (build/mavlet-launcher, build/mavlet-sandbox).
          name: "window",
          environment: "node",
          include: ["app/tests/window/**/*.test.ts"],
          // Each test starts a desktop of its own: a display, a bus, a keyring, the local service
          // and the launcher with its web processes.
          maxWorkers: cores,
          testTimeout: 90_000,
          hookTimeout: 60_000,
        },
      },
      {
        test: {
          // The window benchmark (bench/window.sh, run by `make bench`, not by `make test`): the
          // real launcher's frames, keys, rest and memory, measured in its window.
          name: "bench",
          environment: "node",
          include: ["bench/window/**/*.bench.ts"],
          testTimeout: 30 * 60_000,
        },
      },
    ],
  },
});
