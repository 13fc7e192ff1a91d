import { ScreenPlaceholder } from "../frame/ScreenPlaceholder";
import { settingsTexts } from "./texts";

export function SettingsScreen() {
  return <ScreenPlaceholder screen="SettingsScreen" title={settingsTexts.settings} />;
}

export function AboutScreen() {
  return <ScreenPlaceholder screen="AboutScreen" title={settingsTexts.about} />;
}

export function TermsScreen() {
  return <ScreenPlaceholder screen="TermsScreen" title={settingsTexts.terms} />;
}

export function FavoritesScreen() {
  return <ScreenPlaceholder screen="FavoritesScreen" title={settingsTexts.favorites} />;
}
