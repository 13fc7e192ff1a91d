import { useLayoutEffect, useRef, useState, type ReactNode } from "react";
import { formatNumber } from "../format/format";
import { Hint } from "./Hint";

export interface FitInput {
  widths: number[];
  gap: number;
  available: number;
  counterWidth: number;
}

/** How many leading items fit in one line, keeping room for the counter; the first always shows. */
export function fitCount({ widths, gap, available, counterWidth }: FitInput): number {
  if (widths.length === 0) return 0;
  let used = 0;
  let count = 0;
  for (let i = 0; i < widths.length; i++) {
    const next = used + (count > 0 ? gap : 0) + widths[i]!;
    const reserve = i < widths.length - 1 ? gap + counterWidth : 0;
    if (next + reserve > available) break;
    used = next;
    count += 1;
  }
  return Math.max(1, count);
}

export interface FitItem {
  key: string;
  label: string;
  node: ReactNode;
}

export function FitRow({ items, className }: { items: FitItem[]; className?: string }) {
  const rowRef = useRef<HTMLDivElement>(null);
  const probeRef = useRef<HTMLDivElement>(null);
  const [shown, setShown] = useState<number | null>(null);
  const signature = items.map((i) => `${i.key}\u0000${i.label}`).join("\u0001");

  useLayoutEffect(() => {
    const row = rowRef.current;
    const probe = probeRef.current;
    if (!row || !probe) return;
    const measure = () => {
      const children = Array.from(probe.children) as HTMLElement[];
      const counter = children.pop();
      const gap = parseFloat(getComputedStyle(row).columnGap) || 0;
      setShown(
        fitCount({
          widths: children.map((c) => c.getBoundingClientRect().width),
          gap,
          available: row.getBoundingClientRect().width,
          counterWidth: counter?.getBoundingClientRect().width ?? 0,
        }),
      );
    };
    measure();
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(measure);
    observer.observe(row);
    observer.observe(probe);
    return () => observer.disconnect();
  }, [signature]);

  if (items.length === 0) return null;
  const count = shown ?? items.length;
  const hidden = items.slice(count);
  return (
    <div ref={rowRef} className={className} data-fit-row="" data-fit-ready={shown === null ? undefined : ""}>
      <div
        ref={probeRef}
        aria-hidden="true"
        className="pointer-events-none invisible absolute flex w-max gap-[inherit]"
      >
        {items.map((item) => (
          <span key={item.key}>{item.node}</span>
        ))}
        <span className="fit-counter">{formatNumber(Math.max(1, items.length - 1))}+</span>
      </div>
      {items.slice(0, count).map((item) => (
        <span key={item.key}>{item.node}</span>
      ))}
      {hidden.length > 0 && (
        <Hint label={hidden.map((i) => i.label).join("، ")}>
          <span className="fit-counter" tabIndex={0}>
            {formatNumber(Math.max(1, hidden.length))}+
          </span>
        </Hint>
      )}
    </div>
  );
}
