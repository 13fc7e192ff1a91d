import { useParams } from "react-router";
import { ScreenPlaceholder } from "../frame/ScreenPlaceholder";
import { announcementTexts } from "./texts";

export function AnnouncementScreen() {
  const { announcementId } = useParams();
  return (
    <ScreenPlaceholder screen="AnnouncementScreen" title={announcementTexts.one} detail={announcementId} />
  );
}
