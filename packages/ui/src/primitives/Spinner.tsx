import { uiTexts } from "../texts";
import { cx } from "./cx";

export function Spinner({ className }: { className?: string }) {
  return (
    <span role="status" aria-label={uiTexts.loading} className={cx("inline-flex", className)}>
      <span className="size-6 animate-spin rounded-full border-2 border-[var(--primary)] border-t-transparent" />
    </span>
  );
}

export function LoadingDots({ className }: { className?: string }) {
  return (
    <span className={cx("loading-dots inline-flex gap-1 align-middle", className)} aria-hidden="true">
      {[0, 1, 2].map((i) => (
        <span
          key={i}
          className="size-1.5 rounded-full bg-current"
          style={{ animationDelay: `${i * 0.2}s` }}
        />
      ))}
    </span>
  );
}

/** The brand mark drawing itself: square, diamond and circle, each on its own beat. */
export function LogoSpinner({ size = 64 }: { size?: number }) {
  return (
    <span
      className="logo-spinner relative inline-block"
      style={{ width: size, height: size }}
      aria-hidden="true"
    >
      <span className="logo-spinner-glow absolute inset-0 rounded-full" />
      <svg viewBox="0 0 96 96" width={size} height={size} className="logo-spinner-turn relative">
        <path
          d="M 26 26 H 70 V 70 H 26 Z"
          pathLength={1}
          className="logo-spinner-stroke"
          stroke="var(--primary)"
        />
        <path
          d="M 48 17 L 79 48 L 48 79 L 17 48 Z"
          pathLength={1}
          className="logo-spinner-stroke"
          stroke="var(--coral)"
          style={{ animationDelay: "0.5s" }}
        />
        <circle
          cx="48"
          cy="48"
          r="10"
          pathLength={1}
          className="logo-spinner-stroke"
          stroke="var(--accent)"
          style={{ animationDelay: "1s" }}
        />
      </svg>
    </span>
  );
}
