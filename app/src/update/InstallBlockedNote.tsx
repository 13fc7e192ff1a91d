import { InfoIcon } from "@mavlet/ui";
import type { UpdateCheckResult } from "@mavlet/ui/contract";
import { updateTexts as T } from "./texts";

/** How to update a launcher that cannot install the update itself; shown in place of the install. */
export function InstallBlockedNote({ why }: { why: NonNullable<UpdateCheckResult["installBlocked"]> }) {
  return (
    <p
      className="flex w-full items-start gap-2 rounded-[var(--radius-control)] bg-[var(--accent)]/10 p-3 text-sm leading-6"
      data-update-blocked={why}
    >
      <InfoIcon className="mt-1 size-4 shrink-0 text-[var(--accent)]" />
      {T.blocked[why]}
    </p>
  );
}
