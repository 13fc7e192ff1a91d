import { DetectResult, InstallRecordList } from "@mavlet/ui/contract";
import { asIs, command, orNull } from "../core/command";

// Start and resume send the same arguments; the interface itself never names a version.
const downloadArgs = (productId: string, component?: string | null, version?: string | null) => ({
  productId,
  version: orNull(version),
  component: orNull(component),
});

/** The long jobs of a pack (download, install, revert) and what they need from the machine. */
export const installApi = {
  pickFolder: command("pick_folder", { parse: (result) => result as string | null }),
  detectInstall: command(
    "detect_install",
    DetectResult,
    (productId: string, gameDir: string, version?: string | null) => ({
      productId,
      gameDir,
      version: orNull(version),
    }),
  ),
  downloadStart: command("download_start", asIs, downloadArgs),
  downloadPause: command("download_pause", asIs, (productId: string) => ({ productId })),
  downloadResume: command("download_resume", asIs, downloadArgs),
  downloadCancel: command("download_cancel", asIs, (productId: string) => ({ productId })),
  installStart: command("install_start", asIs, (productId: string, version: string, gameDir: string) => ({
    productId,
    version,
    gameDir,
  })),
  installRevert: command("install_revert", asIs, (productId: string) => ({ productId })),
  installsList: command("installs_list", InstallRecordList),
};
