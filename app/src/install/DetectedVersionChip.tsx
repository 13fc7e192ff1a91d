import { installTexts as T } from "./texts";

/** The game variant the folder check found ("STEAM"); nothing while none is known. */
export function DetectedVersionChip({ component }: { component: string | null | undefined }) {
  if (!component) return null;
  return (
    <span
      className="inline-flex items-center gap-1.5 rounded-[var(--radius-chip)] bg-[color-mix(in_oklch,var(--accent)_14%,transparent)] px-2 py-0.5 text-xs text-[var(--accent)]"
      data-detected={component}
    >
      {T.detectedVersion}
      <bdi dir="ltr" className="font-semibold">
        {component.toUpperCase()}
      </bdi>
    </span>
  );
}
