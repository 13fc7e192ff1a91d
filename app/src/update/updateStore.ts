import { create } from "zustand";
import type { UpdateCheckResult, UpdateProgress } from "@mavlet/ui/contract";
import { readStoredText, writeStoredText, type KeyValueStorage } from "@mavlet/ui";
import { updateApi } from "./api";
import { updateTexts as T } from "./texts";

export const DISMISSED_KEY = "mavlet.update.dismissed";

/** "auto": the check after start; "quiet": the settings screen's look; "manual": its button. */
export type CheckMode = "auto" | "quiet" | "manual";

export interface UpdateState {
  update: UpdateCheckResult | null;
  checking: boolean;
  installing: boolean;
  progress: UpdateProgress | null;
  error: string | null;
  dismissedVersion: string | null;
  dialogOpen: boolean;
  check: (mode?: CheckMode) => Promise<UpdateCheckResult | null>;
  install: () => Promise<void>;
  dismiss: () => void;
  openDialog: () => void;
  closeDialog: () => void;
  setProgress: (progress: UpdateProgress) => void;
}

/**
 * Whether a check's result opens the dialog: never for a quiet look, nor automatically for the
 * version the user put off. An update without a version can never have been put off (nothing was
 * stored for it), so it opens.
 */
export function opensDialog(result: UpdateCheckResult, mode: CheckMode, dismissed: string | null): boolean {
  if (!result.available || mode === "quiet") return false;
  return !(mode === "auto" && result.version !== null && result.version === dismissed);
}

export interface UpdateDeps {
  api?: Pick<typeof updateApi, "updateCheck" | "updateInstall">;
  storage?: () => KeyValueStorage | null;
}

export function createUpdateStore({ api = updateApi, storage }: UpdateDeps = {}) {
  return create<UpdateState>()((set, get) => ({
    update: null,
    checking: false,
    installing: false,
    progress: null,
    error: null,
    dismissedVersion: readStoredText(DISMISSED_KEY, storage),
    dialogOpen: false,
    check: async (mode = "auto") => {
      // One check at a time: a second caller (the settings screen while the automatic check runs)
      // takes what is known rather than asking the service twice.
      if (get().checking) return get().update;
      set({ checking: true, error: null });
      try {
        const result = await api.updateCheck();
        set((s) => ({
          update: result,
          checking: false,
          dialogOpen: s.dialogOpen || opensDialog(result, mode, s.dismissedVersion),
        }));
        return result;
      } catch {
        set({ checking: false, error: mode === "manual" ? T.checkFailed : null });
        return null;
      }
    },
    install: async () => {
      set({ installing: true, error: null, progress: null });
      try {
        // On success the core restarts the launcher; this page ends with it.
        await api.updateInstall(true);
      } catch {
        // The core's own reason also arrives in the progress event; the user gets the plain text.
        set({ installing: false, error: T.installFailed });
      }
    },
    dismiss: () => {
      const version = get().update?.version ?? null;
      if (version !== null) writeStoredText(DISMISSED_KEY, version, storage);
      set({ dismissedVersion: version, dialogOpen: false });
    },
    openDialog: () => set({ dialogOpen: true, error: null }),
    closeDialog: () => set({ dialogOpen: false }),
    setProgress: (progress) => set({ progress }),
  }));
}

export const useUpdateStore = createUpdateStore();

export interface ProgressView {
  label: string;
  /** 0 to 100, or null while the size of the download is not known. */
  percent: number | null;
  downloaded: number;
}

/** What the progress box shows for the last event (or none yet). */
export function progressView(progress: UpdateProgress | null): ProgressView {
  const downloaded = progress?.downloadedBytes ?? 0;
  const total = progress?.totalBytes ?? null;
  return {
    label: progress?.phase === "installing" ? T.installing : T.downloading,
    percent: total !== null && total > 0 ? Math.min(100, Math.round((downloaded / total) * 100)) : null,
    downloaded,
  };
}
