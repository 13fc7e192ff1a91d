import { ScreenPlaceholder } from "../frame/ScreenPlaceholder";
import { settingsTexts } from "./texts";

export function AboutScreen() {
  return <ScreenPlaceholder screen="AboutScreen" title={settingsTexts.about} />;
}
