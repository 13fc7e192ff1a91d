import { Spinner } from "@mavlet/ui";
import { frameTexts } from "./texts";

export function BootScreen() {
  return (
    <div className="flex h-full flex-col items-center justify-center gap-4" data-screen="BootScreen">
      <Spinner />
      <p className="text-sm text-[var(--text-muted)]">{frameTexts.preparing}</p>
    </div>
  );
}
