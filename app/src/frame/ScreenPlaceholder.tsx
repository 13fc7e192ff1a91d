import type { ReactNode } from "react";
import { frameTexts } from "./texts";

/** Stands in for a screen until its own work fills it; titled as the screen will be. */
export function ScreenPlaceholder({
  screen,
  title,
  detail,
  children,
}: {
  screen: string;
  title: string;
  detail?: string;
  /** What of the screen exists already, shown under the title. */
  children?: ReactNode;
}) {
  return (
    <section className="px-[var(--page-gutter)] py-8" data-screen={screen}>
      <h1 className="text-2xl font-extrabold">{title}</h1>
      {detail && (
        <p className="mt-2 text-sm text-[var(--text-muted)]" dir="auto">
          {detail}
        </p>
      )}
      <p className="mt-4 text-sm text-[var(--text-faint)]">{frameTexts.placeholder}</p>
      {children && <div className="mt-6">{children}</div>}
    </section>
  );
}
