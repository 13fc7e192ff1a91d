import { m, useReducedMotion } from "motion/react";
import { DownloadIcon, Hint } from "@mavlet/ui";
import { useUpdateStore } from "./updateStore";
import { updateTexts as T } from "./texts";

/** The top bar's reminder of a waiting launcher update; it opens the dialog, a put-off version too. */
export function UpdateChip() {
  const update = useUpdateStore((s) => s.update);
  const installing = useUpdateStore((s) => s.installing);
  const openDialog = useUpdateStore((s) => s.openDialog);
  const reduced = useReducedMotion() ?? false;
  if (!update?.available) return null;
  const version = update.version;
  return (
    <Hint label={T.chipHint}>
      <m.button
        type="button"
        onClick={openDialog}
        aria-label={T.chipLabel(version)}
        className="app-no-drag relative flex items-center gap-2 rounded-full border border-[var(--primary)]/50 bg-[var(--primary)]/15 py-1 ps-3 pe-1 text-xs font-semibold"
        initial={{ opacity: 0, scale: 0.9 }}
        animate={{ opacity: 1, scale: 1 }}
        transition={{ type: "spring", stiffness: 380, damping: 32 }}
        data-update-chip=""
      >
        {!installing && !reduced && (
          <span
            aria-hidden="true"
            className="hidden-in-lite absolute inset-0 -z-10 animate-pulse rounded-full bg-[var(--primary)]/30 blur-md"
          />
        )}
        <span>{installing ? T.chipInstalling : T.chip}</span>
        {version && !installing && (
          <bdi dir="ltr" className="font-mono text-[var(--text-muted)]">
            {version}
          </bdi>
        )}
        <span className="grid size-7 place-items-center rounded-full bg-[var(--primary)] text-[var(--primary-foreground)]">
          <DownloadIcon className="size-3.5" />
        </span>
      </m.button>
    </Hint>
  );
}
