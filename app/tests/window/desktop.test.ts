import { existsSync, readFileSync } from "node:fs";
import { dirname } from "node:path";
import { describe, expect, it } from "vitest";
import { liveProcesses, startDesktop } from "./desktop";
import { Launcher } from "./launcher";

/**
 * The live processes started inside a desktop: every one of them inherited its marker. This finds
 * also a helper that left the desktop's process group, which ending the group would miss.
 */
function processesOf(marker: string): number[] {
  return liveProcesses()
    .filter(({ pid }) => {
      try {
        return readFileSync(`/proc/${pid}/environ`, "utf8")
          .split("\0")
          .includes(`MAVLET_WINDOW_DESKTOP=${marker}`);
      } catch {
        return false; // Ended since it was listed.
      }
    })
    .map(({ pid }) => pid);
}

describe("the test desktops", () => {
  it("run side by side and leave nothing behind", async () => {
    const desktops = await Promise.all([startDesktop(), startDesktop()]);
    try {
      const [one, two] = desktops.map((d) => d.info);
      expect(one!.display).not.toBe(two!.display);
      expect(one!.driverPort).not.toBe(two!.driverPort);
      expect(one!.serviceUrl).not.toBe(two!.serviceUrl);
      expect(one!.home).not.toBe(two!.home);
      const launchers = await Promise.all(desktops.map((d) => Launcher.start(d)));
      await Promise.all(launchers.map((l) => l.find({ role: "heading", name: "ورود به حساب" })));
      // Display, bus, keyring, service, driver, launcher and its web processes.
      for (const desktop of desktops) expect(processesOf(desktop.marker).length).toBeGreaterThan(6);
    } finally {
      // Without quitting the launchers first: a failed test ends the same way.
      await Promise.all(desktops.map((d) => d.stop()));
    }
    for (const desktop of desktops) {
      expect(processesOf(desktop.marker)).toEqual([]);
      // The desktop's folders (HOME, the XDG folders, the keyring) went with it.
      expect(existsSync(dirname(desktop.info.home))).toBe(false);
    }
  });
});
