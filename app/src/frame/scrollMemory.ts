/** Offsets past which the frame counts as scrolled. */
export const SCROLLED_PX = 64;
/** How long a restore waits for a screen to grow tall enough for its remembered offset. */
export const RESTORE_WINDOW_MS = 1500;

// For the life of the page only: a remembered offset is no use after a restart.
const offsets = new Map<string, number>();
let pending: number | null = null;

export const rememberScroll = (key: string, top: number) => {
  offsets.set(key, top);
};
export const rememberedScroll = (key: string): number => offsets.get(key) ?? 0;

/** Lets the next address open at this height instead of the top. */
export function setPendingScroll(top: number) {
  pending = top;
}

export function takePendingScroll(): number | null {
  const value = pending;
  pending = null;
  return value;
}

export interface ScrollTarget {
  scrollTop: number;
  readonly scrollHeight: number;
  readonly clientHeight: number;
}

export interface FrameClock {
  now: () => number;
  request: (step: () => void) => number;
  cancel: (id: number) => void;
}

export const browserClock: FrameClock = {
  now: () => performance.now(),
  request: (step) => requestAnimationFrame(step),
  cancel: (id) => cancelAnimationFrame(id),
};

/**
 * Scrolls to `target`, following a screen that is still growing (lists load after mount): each
 * frame it goes as far as the content allows, until the target is reached or the window has passed.
 * Returns the canceller.
 */
export function restoreScroll(
  el: ScrollTarget,
  target: number,
  clock: FrameClock = browserClock,
): () => void {
  if (target === 0) {
    el.scrollTop = 0;
    return () => {};
  }
  const started = clock.now();
  let frame = 0;
  let done = false;
  const step = () => {
    const room = el.scrollHeight - el.clientHeight;
    if (room >= target) {
      el.scrollTop = target;
      done = true;
      return;
    }
    el.scrollTop = Math.max(0, room);
    if (clock.now() - started >= RESTORE_WINDOW_MS) {
      done = true;
      return;
    }
    frame = clock.request(step);
  };
  step();
  return () => {
    if (!done) clock.cancel(frame);
    done = true;
  };
}
