import { useCallback, useEffect, useReducer, useRef } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { toast } from "@mavlet/ui";
import { failureMessage } from "../core/errors";
import { onDownloadProgress, onInstallProgress } from "../core/events";
import { installApi } from "./api";
import { initialControlState, type ControlState } from "./logic";
import { installKeys } from "./queries";
import { installTexts as T } from "./texts";

export interface ControlActions {
  chooseFolder: () => Promise<void>;
  checkFolder: () => Promise<void>;
  startDownload: () => Promise<void>;
  pause: () => Promise<void>;
  resume: () => Promise<void>;
  cancel: () => Promise<void>;
  install: () => Promise<void>;
  revert: () => Promise<void>;
}

/**
 * The state of one product's road from folder to installed pack, fed by the core's progress events
 * for that product only. It lives as long as the control that uses it and is never stored.
 */
export function useInstallControl(productId: string): { state: ControlState; actions: ControlActions } {
  // Kept in a ref so that an action reads what the user chose last, not the copy of the render
  // that created its click handler; every change renders again.
  const ref = useRef<ControlState>(initialControlState);
  const [, rendered] = useReducer((n: number) => n + 1, 0);
  const queryClient = useQueryClient();
  const patch = useCallback((next: Partial<ControlState>) => {
    ref.current = { ...ref.current, ...next };
    rendered();
  }, []);

  useEffect(() => {
    const stopDownload = onDownloadProgress((event) => {
      if (event.productId !== productId) return;
      patch({ download: event.state === "cancelled" ? null : event });
      if (event.state === "error" && event.error) toast.error(event.error);
    });
    const stopInstall = onInstallProgress((event) => {
      if (event.productId !== productId) return;
      patch({ install: event });
      if (event.state === "error" && event.error) toast.error(event.error);
      if (event.state === "done" || event.state === "reverted") {
        void queryClient.invalidateQueries({ queryKey: installKeys.installs });
        if (event.state === "done") toast.success(T.installedOk);
        else toast.success(T.revertedOk);
      }
    });
    return () => {
      stopDownload();
      stopInstall();
    };
  }, [productId, queryClient, patch]);

  const run = useCallback(
    async (work: (s: ControlState) => Promise<unknown>) => {
      const s = ref.current;
      if (s.busy) return;
      patch({ busy: true });
      try {
        await work(s);
      } catch (error) {
        toast.error(failureMessage(error, T.failed));
      } finally {
        patch({ busy: false });
      }
    },
    [patch],
  );

  const actions: ControlActions = {
    chooseFolder: async () => {
      let path: string | null;
      try {
        path = await installApi.pickFolder();
      } catch (error) {
        toast.error(failureMessage(error, T.failed));
        return;
      }
      if (path !== null) patch({ gameDir: path, detection: null, checkError: null });
    },
    checkFolder: async () => {
      const s = ref.current;
      const gameDir = s.gameDir.trim();
      if (s.busy || gameDir === "") return;
      patch({ busy: true, checkError: null });
      try {
        const detection = await installApi.detectInstall(productId, gameDir);
        patch({ detection });
      } catch (error) {
        patch({ checkError: failureMessage(error, T.detectFailed) });
      } finally {
        // A failed check must free the wizard too, or its buttons stay disabled for good.
        patch({ busy: false });
      }
    },
    startDownload: () => run((s) => installApi.downloadStart(productId, s.detection?.component ?? null)),
    pause: () => run(() => installApi.downloadPause(productId)),
    resume: () => run((s) => installApi.downloadResume(productId, s.detection?.component ?? null)),
    cancel: () => run(() => installApi.downloadCancel(productId)),
    install: async () => {
      const download = ref.current.download;
      if (download?.state !== "done") return;
      await run((s) => installApi.installStart(productId, download.version, s.gameDir.trim()));
    },
    revert: () => run(() => installApi.installRevert(productId)),
  };
  return { state: ref.current, actions };
}
