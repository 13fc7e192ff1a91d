import { ScreenPlaceholder } from "../frame/ScreenPlaceholder";
import { settingsTexts } from "./texts";

export function SettingsScreen() {
  return <ScreenPlaceholder screen="SettingsScreen" title={settingsTexts.settings} />;
}
