import { HomeIcon } from "@mavlet/ui";
import type { AreaRoute } from "../frame/areaRoute";
import { HomeScreen } from "./HomeScreen";
import { homeTexts } from "./texts";

export const homeRoutes: AreaRoute[] = [
  { element: <HomeScreen />, nav: { label: homeTexts.nav, Icon: HomeIcon, place: 0, exact: true } },
];
