import type { AreaRoute } from "../frame/areaRoute";
import { AnnouncementScreen } from "./AnnouncementScreen";
import { AnnouncementsScreen } from "./AnnouncementsScreen";

export const announcementsRoutes: AreaRoute[] = [
  { path: "announcements", element: <AnnouncementsScreen /> },
  { path: "announcements/:announcementId", element: <AnnouncementScreen /> },
];
