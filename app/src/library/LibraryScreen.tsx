import { ScreenPlaceholder } from "../frame/ScreenPlaceholder";
import { libraryTexts } from "./texts";

export function LibraryScreen() {
  return <ScreenPlaceholder screen="LibraryScreen" title={libraryTexts.library} />;
}
