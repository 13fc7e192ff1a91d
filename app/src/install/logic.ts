import { isPcPlatform, platformKey } from "@mavlet/ui";
import type {
  DetectResult,
  DownloadProgress,
  InstallBlockedReason,
  InstallGuide,
  InstallProgress,
} from "@mavlet/ui/contract";

/** What one install control knows of its product: the last events, the last detection, the folder. */
export interface ControlState {
  download: DownloadProgress | null;
  install: InstallProgress | null;
  detection: DetectResult | null;
  gameDir: string;
  busy: boolean;
  /** The text of the last failed folder check; cleared by choosing a folder. */
  checkError: string | null;
}

export const initialControlState: ControlState = {
  download: null,
  install: null,
  detection: null,
  gameDir: "",
  busy: false,
  checkError: null,
};

export type DownloadState = DownloadProgress["state"];
export type InstallState = InstallProgress["state"];

const WORKING_INSTALL: ReadonlySet<InstallState> = new Set([
  "verifying",
  "backing_up",
  "installing",
  "reverting",
]);
const MOVING_DOWNLOAD: ReadonlySet<DownloadState> = new Set(["running", "paused", "verifying"]);

export const isInstallWorking = (state: InstallState | undefined) =>
  state !== undefined && WORKING_INSTALL.has(state);
export const isDownloadMoving = (state: DownloadState | undefined) =>
  state !== undefined && MOVING_DOWNLOAD.has(state);

/** A share of a whole as a whole percentage, never past 100, and 0 while the whole is unknown. */
export function percentOf(part: number, whole: number): number {
  if (whole <= 0) return 0;
  return Math.min(100, Math.floor((part / whole) * 100));
}

export const downloadPercent = (d: Pick<DownloadProgress, "downloadedBytes" | "totalBytes">) =>
  percentOf(d.downloadedBytes, d.totalBytes);
export const installPercent = (i: Pick<InstallProgress, "processedFiles" | "totalFiles">) =>
  percentOf(i.processedFiles, i.totalFiles);

export type ControlView = "installed" | "working" | "ready" | "downloading" | "start";

/**
 * Which of its five faces the control shows. Nothing survives a remount, so a reopened library shows
 * "installed" or "start" until the next event of a running job puts the control back on its road.
 */
export function controlView(
  installed: boolean,
  state: Pick<ControlState, "download" | "install">,
): ControlView {
  const install = state.install?.state;
  const download = state.download?.state;
  if (installed && install !== "reverting") return "installed";
  if (install !== undefined && install !== "done" && install !== "error" && install !== "reverted") {
    return "working";
  }
  if (download === "done") return "ready";
  if (isDownloadMoving(download)) return "downloading";
  return "start";
}

export type WizardStep = 1 | 2 | 3 | 4;

export function wizardStep(state: Pick<ControlState, "download" | "install" | "detection">): WizardStep {
  const install = state.install?.state;
  const download = state.download?.state;
  if (install === "done" || isInstallWorking(install) || download === "done") return 4;
  if (isDownloadMoving(download)) return 3;
  if (state.detection) return 2;
  return 1;
}

/**
 * The platform guide of a product: the first guide of its platform, shown only when the product has
 * something to download, or is not for the pc (where the guide is the whole install).
 */
export function guideFor(
  guides: readonly InstallGuide[] | undefined,
  category: string,
  linkCount: number,
): InstallGuide | null {
  const key = platformKey(category);
  const guide = guides?.find((g) => g.platform === key);
  if (!guide) return null;
  return linkCount > 0 || !isPcPlatform(category) ? guide : null;
}

/**
 * Why an item that cannot be installed cannot be: the service's reason, or "unreleased" when it
 * gave none, so the blocked forms always have a text to show. Null for an installable item.
 */
export function blockedReason(item: {
  installable: boolean;
  installBlockedReason: InstallBlockedReason | null;
}): InstallBlockedReason | null {
  return item.installable ? null : (item.installBlockedReason ?? "unreleased");
}

/** The install block of the product page, case by case. */
export type PanelBody =
  | { kind: "pending" }
  | { kind: "control" }
  | { kind: "unreleased" }
  /** The explanation of a reason, with a button to the dialog when there is more to show. */
  | { kind: "blocked"; reason: InstallBlockedReason; dialog: PanelDialog | null }
  /** No explanation: only the button to the dialog (a blocked product of another platform). */
  | { kind: "dialog"; dialog: PanelDialog }
  | { kind: "library" };

export interface PanelDialog {
  reason: InstallBlockedReason | null;
  canAutoInstall: boolean;
}

export interface PanelPlan {
  body: PanelBody;
  open: boolean;
  pc: boolean;
  /** Null when the block is usable; else what unlocks it. */
  lock: null | "claim" | "purchase";
  report: boolean;
}

export interface PanelProduct {
  category: string;
  price: { amount: number };
  supporterRelease: boolean;
  supporterPrice: { amount: number } | null;
  comingSoon: boolean;
  preOrder: boolean;
}

export interface PanelEntitlement {
  installable: boolean;
  installBlockedReason: InstallBlockedReason | null;
}

export function installPanelPlan(
  product: PanelProduct,
  entitlement: PanelEntitlement | undefined,
  owned: boolean,
): PanelPlan {
  const pc = isPcPlatform(product.category);
  const open = product.supporterRelease && product.supporterPrice !== null && !owned;
  const reason = entitlement ? blockedReason(entitlement) : null;
  let body: PanelBody;
  if (open) {
    if (!entitlement) body = { kind: "pending" };
    else if (pc) {
      body = entitlement.installable
        ? { kind: "control" }
        : {
            kind: "blocked",
            reason: reason!,
            dialog: reason !== "unreleased" ? { reason, canAutoInstall: true } : null,
          };
    } else {
      body =
        reason === null || reason === "unreleased"
          ? { kind: "unreleased" }
          : { kind: "dialog", dialog: { reason: null, canAutoInstall: false } };
    }
  } else if ((owned && reason === "unreleased") || (!owned && (product.comingSoon || product.preOrder))) {
    body = { kind: "unreleased" };
  } else {
    body = { kind: "library" };
  }
  return {
    body,
    open,
    pc,
    lock: owned || open ? null : product.price.amount === 0 ? "claim" : "purchase",
    report: !product.preOrder,
  };
}
