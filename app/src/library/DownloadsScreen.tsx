import { ScreenPlaceholder } from "../frame/ScreenPlaceholder";
import { libraryTexts } from "./texts";

export function DownloadsScreen() {
  return <ScreenPlaceholder screen="DownloadsScreen" title={libraryTexts.downloads} />;
}
