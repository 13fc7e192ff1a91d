import { HeartIcon, SettingsIcon } from "@mavlet/ui";
import type { AreaRoute } from "../frame/areaRoute";
import { AboutScreen } from "./AboutScreen";
import { FavoritesScreen } from "./FavoritesScreen";
import { SettingsScreen } from "./SettingsScreen";
import { TermsScreen } from "./TermsScreen";
import { settingsTexts } from "./texts";

export const settingsRoutes: AreaRoute[] = [
  {
    path: "favorites",
    element: <FavoritesScreen />,
    nav: { label: settingsTexts.navFavorites, Icon: HeartIcon, place: 3 },
  },
  {
    path: "settings",
    element: <SettingsScreen />,
    nav: { label: settingsTexts.navSettings, Icon: SettingsIcon, place: 8 },
  },
  { path: "about", element: <AboutScreen />, more: { label: settingsTexts.about, place: 0 } },
  { path: "terms", element: <TermsScreen />, more: { label: settingsTexts.terms, place: 1 } },
];
