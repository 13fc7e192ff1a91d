import { DownloadIcon, LibraryIcon, type RouteBuilders } from "@mavlet/ui";
import type { AreaRoute } from "../frame/areaRoute";
import { DownloadsScreen } from "./DownloadsScreen";
import { LibraryScreen } from "./LibraryScreen";
import { libraryTexts } from "./texts";

export const libraryLinks = {
  library: () => "/library",
} satisfies Partial<RouteBuilders>;

export const libraryRoutes: AreaRoute[] = [
  {
    path: "library",
    element: <LibraryScreen />,
    nav: { label: libraryTexts.navLibrary, Icon: LibraryIcon, place: 2 },
  },
  {
    path: "downloads",
    element: <DownloadsScreen />,
    nav: { label: libraryTexts.navDownloads, Icon: DownloadIcon, place: 6 },
  },
];
