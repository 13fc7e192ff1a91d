import { animateSingleValue } from "motion/react";
import { EASE } from "@mavlet/ui";

const IDLE_MS = 140;
const INPUT_RECENCY_MS = 1200;
const AGAINST_FACTOR = 0.55;
const MIN_DISTANCE = 6;
const EDGE_GUARD = 8;
const DEFAULT_OFFSET = 12;
const SPEED_PX_PER_S = 460;
const KEYS = new Set(["Space", " ", "PageUp", "PageDown", "ArrowUp", "ArrowDown", "Home", "End"]);

export interface SnapView {
  top: number;
  height: number;
  range: number;
  /** 1 when the last scroll went down, -1 when it went up. */
  direction: 1 | -1;
}

/**
 * Where to settle, if anywhere: the nearest section start within the capture distance (a shorter
 * one for a section against the way the user was going), never a hop of a few pixels.
 */
export function snapTarget(view: SnapView, targets: readonly number[]): number | null {
  const capture = Math.min(0.2 * view.height, 180);
  let best: number | null = null;
  for (const raw of targets) {
    const target = Math.min(Math.max(raw, 0), view.range);
    const distance = Math.abs(target - view.top);
    const against = Math.sign(target - view.top) === -view.direction;
    if (distance > (against ? capture * AGAINST_FACTOR : capture)) continue;
    if (best === null || distance < Math.abs(best - view.top)) best = target;
  }
  return best === null || Math.abs(best - view.top) < MIN_DISTANCE ? null : best;
}

/**
 * Where an element starts in the container's content, by layout alone: an entrance still sliding
 * a section into place must not move the place the page settles on.
 */
export function layoutTop(el: HTMLElement, container: HTMLElement): number {
  let top = 0;
  let node: HTMLElement | null = el;
  while (node && node !== container && node !== container.offsetParent) {
    top += node.offsetTop;
    node = node.offsetParent as HTMLElement | null;
  }
  return node === container ? top : top - container.offsetTop;
}

/**
 * Settles the scroll container on the nearest `[data-snap-section]` once the user stops scrolling
 * near one. Only a scroll the user made with the wheel, touch, the scroll bar or the scrolling keys
 * counts: a scroll restored by the frame, dragged by a text selection or made by this settling
 * itself never snaps. Returns the remover.
 */
export function snapScroll(container: HTMLElement, reduced: () => boolean): () => void {
  let lastInput = -Infinity;
  let lastTop = container.scrollTop;
  let direction: 1 | -1 = 1;
  let idle: ReturnType<typeof setTimeout> | undefined;
  let settling: { stop: () => void } | null = null;

  const input = () => {
    lastInput = Date.now();
    settling?.stop();
    settling = null;
  };
  const onPointerDown = (event: PointerEvent) => {
    // Only a press on the container itself: its scroll bar, not its content.
    if (event.target === container) input();
  };
  const onKey = (event: KeyboardEvent) => {
    if (KEYS.has(event.key) || KEYS.has(event.code)) input();
  };

  const settle = () => {
    const recent = Date.now() - lastInput <= INPUT_RECENCY_MS;
    lastInput = -Infinity;
    if (!recent) return;
    const top = container.scrollTop;
    const range = container.scrollHeight - container.clientHeight;
    if (range <= 0 || top <= EDGE_GUARD || top >= range - EDGE_GUARD) return;
    const targets = [...container.querySelectorAll<HTMLElement>("[data-snap-section]")].map((el) => {
      const offset = Number(el.dataset.snapOffset ?? DEFAULT_OFFSET);
      return layoutTop(el, container) - (Number.isFinite(offset) ? offset : DEFAULT_OFFSET);
    });
    const target = snapTarget({ top, height: container.clientHeight, range, direction }, targets);
    if (target === null) return;
    if (reduced()) {
      container.scrollTop = target;
      return;
    }
    const duration = Math.min(0.44, Math.max(0.22, Math.abs(target - top) / SPEED_PX_PER_S));
    settling = animateSingleValue(top, target, {
      duration,
      ease: EASE,
      onUpdate: (v) => (container.scrollTop = v),
      onComplete: () => (settling = null),
    });
  };

  const onScroll = () => {
    const top = container.scrollTop;
    if (top !== lastTop) direction = top > lastTop ? 1 : -1;
    lastTop = top;
    clearTimeout(idle);
    idle = setTimeout(settle, IDLE_MS);
  };

  // The settling owns where this page rests: a browser's own scroll anchoring moved a page just
  // settled on a section on by a pixel, when boxes above it were laid out anew a moment later.
  const anchoring = container.style.overflowAnchor;
  container.style.overflowAnchor = "none";
  container.addEventListener("wheel", input, { passive: true });
  container.addEventListener("touchmove", input, { passive: true });
  container.addEventListener("pointerdown", onPointerDown);
  container.addEventListener("scroll", onScroll, { passive: true });
  window.addEventListener("keydown", onKey);
  return () => {
    clearTimeout(idle);
    settling?.stop();
    container.style.overflowAnchor = anchoring;
    container.removeEventListener("wheel", input);
    container.removeEventListener("touchmove", input);
    container.removeEventListener("pointerdown", onPointerDown);
    container.removeEventListener("scroll", onScroll);
    window.removeEventListener("keydown", onKey);
  };
}
