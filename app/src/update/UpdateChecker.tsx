import { useEffect } from "react";
import { onUpdateProgress } from "../core/events";
import { UpdateDialog } from "./UpdateDialog";
import { useUpdateStore } from "./updateStore";

export const AUTO_CHECK_DELAY_MS = 4000;

// Once per page load, however often the gate mounts its checker.
let autoChecked = false;

/** Looks for a new launcher version shortly after start and follows an install's progress. */
export function UpdateChecker() {
  useEffect(() => onUpdateProgress(useUpdateStore.getState().setProgress), []);
  useEffect(() => {
    if (autoChecked) return;
    const timer = setTimeout(() => {
      autoChecked = true;
      void useUpdateStore.getState().check("auto");
    }, AUTO_CHECK_DELAY_MS);
    return () => clearTimeout(timer);
  }, []);
  return <UpdateDialog />;
}
