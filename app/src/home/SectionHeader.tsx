import { useRef, type CSSProperties, type ReactNode } from "react";
import { useReducedMotion } from "motion/react";
import { Link } from "react-router";
import { ArrowLeftIcon, cx } from "@mavlet/ui";
import { useInView } from "../store/useInView";
import { homeTexts as T } from "./texts";

/**
 * The one look of the home page's section headers: bar, icon tile, title, subtitle, then anything
 * the section adds and the link to the store with the section's filter at the far end.
 */
export function SectionHeader({
  icon,
  from = "var(--grad-from)",
  to = "var(--grad-to)",
  title,
  subtitle,
  storeLink,
  linkLabel = T.allProducts,
  linkClassName,
  children,
}: {
  icon: ReactNode;
  from?: string;
  to?: string;
  title: ReactNode;
  subtitle?: ReactNode;
  /** The store address with this section's filter. */
  storeLink: string;
  linkLabel?: string;
  linkClassName?: string;
  children?: ReactNode;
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
      {children}
      <Link to={storeLink} className={cx("section-all", linkClassName)}>
        {linkLabel}
        <ArrowLeftIcon className="size-4" />
      </Link>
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
      className={cx("home-section", seen || reduced ? "section-rise" : "home-waiting")}
      data-snap-section=""
      data-section={name}
    >
      {children}
    </section>
  );
}
