import { useEffect, useState } from "react";
import { Button, CheckIcon, cx, DownloadIcon } from "@mavlet/ui";
import type { InstallRecord } from "@mavlet/ui/contract";
import { DetectedVersionChip } from "./DetectedVersionChip";
import { InstallDialog, type InstallItem } from "./InstallDialog";
import { DownloadStatus, fileCounts, installStateLabel, InstallWizard } from "./InstallWizard";
import { controlView } from "./logic";
import { installTexts as T } from "./texts";
import { useInstallControl } from "./useInstallControl";

export interface InstallControlProps {
  entry: InstallItem;
  installed?: Pick<InstallRecord, "component"> | null;
  /** "tile" under a library picture, "panel" in the product page's install block. */
  frame?: "tile" | "panel";
}

/**
 * A product's way from not downloaded to installed and back: it follows the core's progress events
 * for this product and offers the one next step of the road.
 */
export function InstallControl({ entry, installed = null, frame = "tile" }: InstallControlProps) {
  const { state, actions } = useInstallControl(entry.id);
  const [wizardOpen, setWizardOpen] = useState(false);
  const [dialogOpen, setDialogOpen] = useState(false);
  const view = controlView(installed !== null, state);
  const component = state.detection?.component ?? null;

  // The installed face holds no wizard: once the record shows, an open wizard is done with.
  useEffect(() => {
    if (view === "installed") setWizardOpen(false);
  }, [view]);

  const openWizard = () => setWizardOpen(true);
  return (
    <div className={cx("flex flex-col gap-2", frame === "panel" && "text-sm")} data-install-control={view}>
      {view === "installed" && (
        <>
          <p className="flex items-center gap-1.5 text-sm font-semibold text-[var(--success)]">
            <CheckIcon className="size-4" />
            {T.installed}
            {installed?.component && <bdi dir="ltr">({installed.component.toUpperCase()})</bdi>}
          </p>
          <Button variant="secondary" size="sm" disabled={state.busy} onClick={() => void actions.revert()}>
            {T.revert}
          </Button>
        </>
      )}
      {view === "working" && state.install && (
        <div className="flex items-center justify-between gap-2 text-xs">
          <span>
            {installStateLabel(state.install.state)}
            {fileCounts(state.install.processedFiles, state.install.totalFiles) && (
              <> ({fileCounts(state.install.processedFiles, state.install.totalFiles)})</>
            )}
          </span>
          <Button variant="ghost" size="sm" onClick={openWizard}>
            {T.details}
          </Button>
        </div>
      )}
      {view === "ready" && (
        <>
          <p className="text-xs font-semibold text-[var(--success)]">{T.readyToInstall}</p>
          <DetectedVersionChip component={component} />
          <Button variant="success" size="sm" disabled={state.busy} onClick={openWizard}>
            {T.continueInstall}
          </Button>
        </>
      )}
      {view === "downloading" && state.download && (
        <>
          <DownloadStatus download={state.download} verifyingText={T.verifying} />
          <DetectedVersionChip component={component} />
          <Button variant="secondary" size="sm" disabled={state.busy} onClick={openWizard}>
            {T.manageDownload}
          </Button>
        </>
      )}
      {view === "start" && (
        <>
          <Button
            variant="success"
            className="w-full"
            disabled={state.busy}
            onClick={() => setDialogOpen(true)}
          >
            <DownloadIcon className="size-4" />
            {T.downloadAndInstall}
          </Button>
          <InstallDialog
            entry={entry}
            open={dialogOpen}
            onClose={() => setDialogOpen(false)}
            onInstall={() => {
              setDialogOpen(false);
              openWizard();
            }}
            installable
            installBlockedReason={null}
          />
        </>
      )}
      {view !== "installed" && (
        <InstallWizard
          entry={entry}
          open={wizardOpen}
          onClose={() => setWizardOpen(false)}
          state={state}
          actions={actions}
        />
      )}
    </div>
  );
}
