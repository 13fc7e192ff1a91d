import { toPersianDigits } from "@mavlet/ui";

/** A playback position as m:ss, or h:mm:ss from an hour on, in Persian digits; "0:00" when unknown. */
export function mediaTime(seconds: number): string {
  if (!Number.isFinite(seconds) || seconds < 0) return toPersianDigits("0:00");
  const whole = Math.floor(seconds);
  const h = Math.floor(whole / 3600);
  const m = Math.floor((whole % 3600) / 60);
  const s = String(whole % 60).padStart(2, "0");
  return toPersianDigits(h > 0 ? `${h}:${String(m).padStart(2, "0")}:${s}` : `${m}:${s}`);
}

export const SPEEDS = [0.5, 0.75, 1, 1.25, 1.5, 2] as const;

export const speedText = (speed: number) => `${toPersianDigits(speed)}×`;

/** A step of `delta` seconds, kept between the start and the end of the video. */
export const seekTarget = (current: number, delta: number, duration: number) =>
  Math.min(Number.isFinite(duration) ? duration : Infinity, Math.max(0, current + delta));

/** Index `i` moved by `step` among `n` slides, wrapping at both ends. */
export const wrapIndex = (i: number, step: number, n: number) => (((i + step) % n) + n) % n;
