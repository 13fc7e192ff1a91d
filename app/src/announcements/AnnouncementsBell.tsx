import { BellIcon } from "@mavlet/ui";
import { announcementTexts } from "./texts";

/** The top bar's bell; its panel and unread count come with the announcements' own work. */
export function AnnouncementsBell() {
  return (
    <span
      className="grid size-10 place-items-center text-[var(--text-muted)]"
      aria-label={announcementTexts.bell}
      role="img"
    >
      <BellIcon />
    </span>
  );
}
