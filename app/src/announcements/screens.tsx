import { useParams } from "react-router";
import { BellIcon } from "@mavlet/ui";
import { ScreenPlaceholder } from "../frame/ScreenPlaceholder";
import { announcementTexts } from "./texts";

export function AnnouncementsScreen() {
  return <ScreenPlaceholder screen="AnnouncementsScreen" title={announcementTexts.list} />;
}

export function AnnouncementScreen() {
  const { announcementId } = useParams();
  return (
    <ScreenPlaceholder screen="AnnouncementScreen" title={announcementTexts.one} detail={announcementId} />
  );
}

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

/** The pop-up of a new announcement; shown by the announcements' own work. */
export function AnnouncementPopup() {
  return null;
}
