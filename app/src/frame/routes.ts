import type { RouteBuilders } from "@mavlet/ui";
import { announcementsRoutes } from "../announcements/routes";
import { homeRoutes } from "../home/routes";
import { libraryLinks, libraryRoutes } from "../library/routes";
import { pollRoutes } from "../poll/routes";
import { productLinks, productRoutes } from "../product/routes";
import { settingsRoutes } from "../settings/routes";
import { storeLinks, storeRoutes } from "../store/routes";
import { supportRoutes } from "../support/routes";
import { walletRoutes } from "../wallet/routes";
import type { AreaRoute, MoreEntry, NavEntry } from "./areaRoute";

/** Every address of the signed-in interface, gathered from the areas. */
export const areaRoutes: AreaRoute[] = [
  ...homeRoutes,
  ...storeRoutes,
  ...productRoutes,
  ...libraryRoutes,
  ...walletRoutes,
  ...pollRoutes,
  ...supportRoutes,
  ...settingsRoutes,
  ...announcementsRoutes,
];

const addressOf = (route: AreaRoute) => `/${route.path ?? ""}`;

/** The rail's menu, top first. */
export const navEntries: Array<NavEntry & { to: string }> = areaRoutes
  .flatMap((r) => (r.nav ? [{ ...r.nav, to: addressOf(r) }] : []))
  .sort((a, b) => a.place - b.place);

/** The rail's second section. */
export const moreEntries: Array<MoreEntry & { to: string }> = areaRoutes
  .flatMap((r) => (r.more ? [{ ...r.more, to: addressOf(r) }] : []))
  .sort((a, b) => a.place - b.place);

/** The addresses the shared components link to, as the areas build them. */
export const routeBuilders: RouteBuilders = { ...storeLinks, ...productLinks, ...libraryLinks };
