import { DownloadLink, InstallGuide, LibraryEntry } from "@mavlet/ui/contract";
import { checkedItems, command } from "../core/command";

/** The user's products and what comes with them: download links and install guides. */
export const libraryApi = {
  getLibrary: command("api_get_library", checkedItems("library", LibraryEntry)),
  getDownloadLinks: command(
    "api_get_download_links",
    checkedItems("download links", DownloadLink),
    (productId: string) => ({
      productId,
    }),
  ),
  getInstallGuides: command("api_get_install_guides", checkedItems("install guides", InstallGuide)),
};
