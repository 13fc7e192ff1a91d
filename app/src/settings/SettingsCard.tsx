import type { ReactNode } from "react";

/** One section of the settings screen: its icon, title and description, then its controls. */
export function SettingsCard({
  icon,
  title,
  description,
  children,
  name,
}: {
  icon: ReactNode;
  title: string;
  description: string;
  children: ReactNode;
  name: string;
}) {
  return (
    <section className="glass flex flex-col gap-5 rounded-[var(--radius-3xl)] p-6" data-settings={name}>
      <header className="flex items-start gap-3">
        <span className="glass-inset grid size-10 shrink-0 place-items-center rounded-[var(--radius-control)] text-[var(--primary)] [&>svg]:size-5">
          {icon}
        </span>
        <div className="flex flex-col gap-1">
          <h2 className="font-bold">{title}</h2>
          <p className="text-sm text-[var(--text-muted)]">{description}</p>
        </div>
      </header>
      {children}
    </section>
  );
}
