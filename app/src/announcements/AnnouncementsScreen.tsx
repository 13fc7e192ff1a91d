import { ScreenPlaceholder } from "../frame/ScreenPlaceholder";
import { announcementTexts } from "./texts";

export function AnnouncementsScreen() {
  return <ScreenPlaceholder screen="AnnouncementsScreen" title={announcementTexts.list} />;
}
