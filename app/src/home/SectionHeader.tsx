import { useRef, type CSSProperties, type ReactNode } from "react";
import { useReducedMotion } from "motion/react";
import { Link } from "react-router";
import { ArrowLeftIcon, cx } from "@mavlet/ui";
import { useInView } from "../store/useInView";
import { homeTexts as T } from "./texts";

/** The "all products" pill of a section, opening the store with the section's filter. */
export function AllLink({
  to,
  label = T.allProducts,
  className,
}: {
  to: string;
  label?: string;
  className?: string;
}) {
  return (
    <Link to={to} className={cx("section-all", className)}>
      {label}
      <ArrowLeftIcon className="size-4" />
    </Link>
  );
}

/** The one header design of the home sections: bar, icon tile, title, subtitle and the far-end link. */
export function SectionHeader({
  icon,
  from = "var(--grad-from)",
  to = "var(--grad-to)",
  title,
  subtitle,
  end,
}: {
  icon: ReactNode;
  from?: string;
  to?: string;
  title: ReactNode;
  subtitle?: ReactNode;
  end?: ReactNode;
}) {
  return (
    <header className="section-head" style={{ "--from": from, "--to": to } as CSSProperties}>
      <span aria-hidden="true" className="section-bar" />
      <span aria-hidden="true" className="section-icon">
        {icon}
      </span>
      <div className="min-w-0 flex-1">
        <h2 className="flex items-center gap-2 text-xl font-extrabold [text-shadow:0_2px_12px_#0008]">
          {title}
        </h2>
        {subtitle && <p className="truncate text-sm text-[var(--text-muted)]">{subtitle}</p>}
      </div>
      {end && <div className="flex shrink-0 items-center gap-2">{end}</div>}
    </header>
  );
}

/** A home section that slides in the first time it comes 10% inside the visible area. */
export function ViewSection({ name, children }: { name: string; children: ReactNode }) {
  const ref = useRef<HTMLElement>(null);
  const reduced = useReducedMotion() ?? false;
  const seen = useInView(ref, { rootMargin: "-10% 0px", once: true });
  return (
    <section
      ref={ref}
      className={cx("home-section", seen || reduced ? "home-rise" : "home-waiting")}
      data-snap-section=""
      data-section={name}
    >
      {children}
    </section>
  );
}
