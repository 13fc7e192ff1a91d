import type { ReactNode } from "react";
import { Link } from "react-router";
import { ArrowLeftIcon } from "@mavlet/ui";
import { homeTexts } from "./texts";

/** The one look of the home page's section headers, with the link to the store at the far end. */
export function SectionHeader({
  icon,
  title,
  subtitle,
  storeLink,
  children,
}: {
  icon: ReactNode;
  title: ReactNode;
  subtitle?: ReactNode;
  /** The store address with this section's filter. */
  storeLink: string;
  children?: ReactNode;
}) {
  return (
    <header className="mb-5 flex items-center gap-3">
      <span className="h-9 w-1.5 shrink-0 rounded-full bg-gradient-to-b from-[var(--grad-from)] to-[var(--grad-to)]" />
      <span className="relative grid size-10 shrink-0 place-items-center rounded-[var(--radius-2xl)] bg-gradient-to-br from-[var(--grad-from)] to-[var(--grad-to)] text-white [&>svg]:size-5">
        <span className="hidden-in-lite absolute inset-0 -z-10 rounded-[inherit] bg-[var(--primary)]/40 blur-lg" />
        {icon}
      </span>
      <div className="min-w-0 flex-1">
        <h2 className="text-xl font-extrabold [text-shadow:0_2px_12px_#0008]">{title}</h2>
        {subtitle && <p className="truncate text-sm text-[var(--text-muted)]">{subtitle}</p>}
      </div>
      {children}
      <Link
        to={storeLink}
        className="glass inline-flex shrink-0 items-center gap-1.5 rounded-full px-3 py-1.5 text-xs font-semibold hover:text-[var(--accent)]"
      >
        {homeTexts.allProducts}
        <ArrowLeftIcon className="size-4" />
      </Link>
    </header>
  );
}
