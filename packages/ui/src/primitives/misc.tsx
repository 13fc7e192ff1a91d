import { useEffect, useState, type ReactNode } from "react";
import { m } from "motion/react";
import { uiTexts } from "../texts";
import { cx } from "./cx";
import { LoadingDots, LogoSpinner } from "./Spinner";

export function EmptyState({
  icon,
  title,
  description,
  action,
  className,
}: {
  icon?: ReactNode;
  title: ReactNode;
  description?: ReactNode;
  action?: ReactNode;
  className?: string;
}) {
  return (
    <div className={cx("flex flex-col items-center gap-3 py-12 text-center", className)}>
      {icon && (
        <span className="glass-inset grid size-14 place-items-center rounded-[var(--radius-2xl)] text-[var(--primary)] [&>svg]:size-7">
          {icon}
        </span>
      )}
      <h3 className="text-lg font-bold">{title}</h3>
      {description && <p className="max-w-md text-sm text-[var(--text-muted)]">{description}</p>}
      {action}
    </div>
  );
}

export type BadgeTone =
  "primary" | "success" | "warning" | "danger" | "accent" | "coral" | "violet" | "neutral";

const TONES: Record<BadgeTone, string> = {
  primary: "var(--primary)",
  success: "var(--success)",
  warning: "var(--warning)",
  danger: "var(--danger)",
  accent: "var(--accent)",
  coral: "var(--coral)",
  violet: "var(--violet)",
  neutral: "var(--text-muted)",
};

export function Badge({
  tone = "neutral",
  children,
  className,
}: {
  tone?: BadgeTone;
  children: ReactNode;
  className?: string;
}) {
  return (
    <span
      className={cx(
        "badge inline-flex items-center rounded-[var(--radius-chip)] px-2 py-0.5 text-xs font-semibold",
        className,
      )}
      style={{ "--badge": TONES[tone] } as React.CSSProperties}
    >
      {children}
    </span>
  );
}

export function Skeleton({ className }: { className?: string }) {
  return (
    <span className={cx("skeleton block rounded-[var(--radius-control)]", className)} aria-hidden="true" />
  );
}

/** Shown only after `show` has stayed true for `delay`, so quick loads never flash an overlay. */
export function LoadingOverlay({
  show,
  label = uiTexts.loading,
  delay = 140,
}: {
  show: boolean;
  label?: string;
  delay?: number;
}) {
  const [visible, setVisible] = useState(false);
  useEffect(() => {
    if (!show) {
      setVisible(false);
      return;
    }
    const timer = setTimeout(() => setVisible(true), delay);
    return () => clearTimeout(timer);
  }, [show, delay]);
  if (!show || !visible) return null;
  return (
    <div className="loading-overlay pointer-events-none fixed inset-0 z-40 grid place-items-center">
      <div className="glass flex w-64 flex-col items-center gap-3 rounded-[var(--radius-3xl)] p-6">
        <LogoSpinner />
        <p className="text-sm">
          {label}
          <LoadingDots className="ms-1" />
        </p>
        <span className="loading-overlay-bar relative h-1 w-full overflow-hidden rounded-full bg-white/10" />
      </div>
    </div>
  );
}

export function Reveal({
  stagger = false,
  delay = 0,
  children,
  className,
}: {
  stagger?: boolean;
  delay?: number;
  children: ReactNode;
  className?: string;
}) {
  if (stagger) {
    return (
      <m.div
        className={className}
        initial="hidden"
        animate="shown"
        variants={{
          hidden: {},
          shown: { transition: { staggerChildren: 0.12, delayChildren: 0.06 } },
        }}
      >
        {children}
      </m.div>
    );
  }
  return (
    <m.div
      className={className}
      initial={{ y: 28, opacity: 0 }}
      animate={{ y: 0, opacity: 1 }}
      transition={{ type: "spring", stiffness: 120, damping: 18, mass: 1, delay }}
    >
      {children}
    </m.div>
  );
}

Reveal.Item = function RevealItem({ children, className }: { children: ReactNode; className?: string }) {
  return (
    <m.div
      className={className}
      variants={{
        hidden: { y: 28, opacity: 0 },
        shown: { y: 0, opacity: 1, transition: { type: "spring", stiffness: 120, damping: 18, mass: 1 } },
      }}
    >
      {children}
    </m.div>
  );
};
