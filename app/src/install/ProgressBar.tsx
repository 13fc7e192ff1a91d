import { toPersianDigits } from "@mavlet/ui";

/** A determinate bar with its percentage as the page says it: Persian digits and "٪". */
export function ProgressBar({ percent, label }: { percent: number; label?: string }) {
  return (
    <div
      role="progressbar"
      aria-valuemin={0}
      aria-valuemax={100}
      aria-valuenow={percent}
      aria-label={label}
      className="h-1.5 w-full overflow-hidden rounded-full bg-white/10"
    >
      <div
        className="h-full rounded-full bg-gradient-to-l from-[var(--grad-from)] to-[var(--grad-to)] transition-[width] duration-300"
        style={{ width: `${percent}%` }}
      />
    </div>
  );
}

export const percentText = (percent: number) => `${toPersianDigits(percent)}٪`;
