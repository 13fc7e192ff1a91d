import type { ReactNode } from "react";

/** A form field: its label above the control, the whole block one label element. */
export function Field({ label, children }: { label: string; children: ReactNode }) {
  return (
    <label className="flex flex-col gap-1.5 text-sm">
      <span className="font-medium text-[var(--text-muted)]">{label}</span>
      {children}
    </label>
  );
}
