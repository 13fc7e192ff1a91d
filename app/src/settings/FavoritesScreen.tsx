import { ScreenPlaceholder } from "../frame/ScreenPlaceholder";
import { settingsTexts } from "./texts";

export function FavoritesScreen() {
  return <ScreenPlaceholder screen="FavoritesScreen" title={settingsTexts.favorites} />;
}
