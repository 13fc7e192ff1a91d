/** The drawing box of the balance trend; the graphic stretches it to its card's width. */
export const TREND_WIDTH = 600;
export const TREND_HEIGHT = 110;
const PAD = 6;

export interface TrendGeometry {
  line: string;
  area: string;
  end: { x: number; y: number };
}

const at = (x: number, y: number) => `${x.toFixed(1)},${y.toFixed(1)}`;

/**
 * The line through the balances, oldest first, and the area under it; null below two values. A
 * flat history has no range to scale by and lies along the bottom of the drawing area.
 */
export function trendGeometry(values: readonly number[]): TrendGeometry | null {
  const n = values.length;
  if (n < 2) return null;
  const min = Math.min(...values);
  const range = Math.max(...values) - min || 1;
  const innerW = TREND_WIDTH - 2 * PAD;
  const innerH = TREND_HEIGHT - 2 * PAD;
  const points = values.map((v, i) => ({
    x: PAD + (i / (n - 1)) * innerW,
    y: PAD + (1 - (v - min) / range) * innerH,
  }));
  const line = points.map((p, i) => `${i === 0 ? "M" : "L"}${at(p.x, p.y)}`).join(" ");
  const first = points[0]!;
  const end = points[n - 1]!;
  const area = `${line} L${at(end.x, TREND_HEIGHT)} L${at(first.x, TREND_HEIGHT)} Z`;
  return { line, area, end };
}
