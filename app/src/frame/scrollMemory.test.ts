import { describe, expect, it } from "vitest";
import { restoreScroll, setPendingScroll, takePendingScroll, type FrameClock } from "./scrollMemory";

/** A container whose content grows by `growth` px on every frame, up to `max`. */
function growingContainer(height: number, growth: number, max: number) {
  return {
    clientHeight: 500,
    scrollTop: 0,
    height,
    get scrollHeight() {
      return this.height;
    },
    grow() {
      this.height = Math.min(max, this.height + growth);
    },
  };
}

/** Frames 100 ms apart, run by hand. */
function manualClock(onFrame: () => void) {
  let time = 0;
  let queued: (() => void) | null = null;
  const clock: FrameClock = {
    now: () => time,
    request: (step) => {
      queued = step;
      return 1;
    },
    cancel: () => {
      queued = null;
    },
  };
  const runFrames = (n: number) => {
    for (let i = 0; i < n && queued; i++) {
      const step = queued;
      queued = null;
      time += 100;
      onFrame();
      step();
    }
  };
  return { clock, runFrames, pending: () => queued !== null };
}

describe("restoreScroll", () => {
  it("follows a list that grows until its remembered offset can be reached", () => {
    const el = growingContainer(800, 400, 5000);
    const { clock, runFrames, pending } = manualClock(() => el.grow());
    restoreScroll(el, 1200, clock);
    expect(el.scrollTop).toBe(300);
    runFrames(1);
    expect(el.scrollTop).toBe(700);
    runFrames(10);
    expect(el.scrollTop).toBe(1200);
    expect(pending()).toBe(false);
  });

  it("ends at the bottom when the offset is never reachable within 1.5 s", () => {
    const el = growingContainer(800, 0, 800);
    const { clock, runFrames, pending } = manualClock(() => el.grow());
    restoreScroll(el, 5000, clock);
    runFrames(100);
    expect(el.scrollTop).toBe(300);
    expect(pending()).toBe(false);
  });

  it("stops following when the address changes", () => {
    const el = growingContainer(800, 400, 5000);
    const { clock, runFrames } = manualClock(() => el.grow());
    const cancel = restoreScroll(el, 3000, clock);
    cancel();
    runFrames(10);
    expect(el.scrollTop).toBe(300);
  });

  it("goes to the top at once for an address without an offset", () => {
    const el = growingContainer(800, 0, 800);
    el.scrollTop = 250;
    restoreScroll(el, 0, manualClock(() => {}).clock);
    expect(el.scrollTop).toBe(0);
  });
});

describe("pending offset", () => {
  it("is given out once", () => {
    setPendingScroll(420);
    expect(takePendingScroll()).toBe(420);
    expect(takePendingScroll()).toBeNull();
  });
});
