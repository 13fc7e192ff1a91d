/** The hue of a writer's badge, the same for the same name on every screen. */
export function avatarHue(name: string): number {
  let h = 0;
  for (const c of name) h = (h * 31 + c.codePointAt(0)!) % 360;
  return h;
}

export const avatarInitial = (name: string) => name.trim().charAt(0) || "؟";

export const MAX_BODY = 2000;

/** A comment needs at least two characters besides the blanks around it. */
export const canSend = (text: string) => text.trim().length >= 2;

/** How much of star n (1 to 5) a rating fills: a fractional average fills part of a star. */
export const starFill = (value: number, n: number) => Math.min(1, Math.max(0, value - (n - 1)));

/** The width of each star's bar, five stars first, against the most common star. */
export function ratingBars(
  distribution: readonly number[],
): Array<{ stars: number; count: number; percent: number }> {
  const most = Math.max(0, ...distribution);
  return [5, 4, 3, 2, 1].map((stars) => {
    const count = distribution[stars - 1] ?? 0;
    return { stars, count, percent: most === 0 ? 0 : (count / most) * 100 };
  });
}
