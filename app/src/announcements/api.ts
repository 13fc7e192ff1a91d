import { AnnouncementList } from "@mavlet/ui/contract";
import { command, itemsOnly } from "../core/command";

export const announcementsApi = {
  getAnnouncements: command("api_get_announcements", itemsOnly(AnnouncementList)),
};
