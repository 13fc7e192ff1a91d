/** The hero shows at most this many slides. */
export const MAX_SLIDES = 8;
/** How long a slide stays before the next one, while nothing pauses it. */
export const ADVANCE_MS = 4800;

/** A slide's place relative to the current one, wrapped into -n/2 … n/2. */
export function slideOffset(i: number, current: number, n: number): number {
  let d = i - current;
  if (d > n / 2) d -= n;
  if (d < -n / 2) d += n;
  return d;
}

export interface SlidePose {
  x: number;
  rotateY: number;
  z: number;
  scale: number;
  opacity: number;
  zIndex: number;
}

/** Where a card stands on the stage: the current one in front, the next ones fanned behind it. */
export function slidePose(d: number, reduced: boolean): SlidePose {
  if (reduced)
    return {
      x: 0,
      rotateY: 0,
      z: 0,
      scale: d === 0 ? 1 : 0.96,
      opacity: d === 0 ? 1 : 0,
      zIndex: d === 0 ? 30 : 10,
    };
  if (d === 0) return { x: 0, rotateY: -6, z: 0, scale: 1, opacity: 1, zIndex: 30 };
  if (d > 0) {
    return {
      x: 16 + 5 * (d - 1),
      rotateY: -24,
      z: -190 * d,
      scale: 1 - 0.08 * d,
      opacity: d <= 3 ? 0.5 - 0.16 * (d - 1) : 0,
      zIndex: 20 - d,
    };
  }
  if (d === -1) return { x: -16, rotateY: 24, z: -190, scale: 0.92, opacity: 0.5, zIndex: 19 };
  return { x: -58, rotateY: 30, z: -120, scale: 0.9, opacity: 0, zIndex: 10 };
}
