import { useEffect, useState } from "react";
import type { Announcement } from "@mavlet/ui/contract";
import { Button, Modal, usePlatform } from "@mavlet/ui";
import { usePopupTurn } from "../frame/popupQueue";
import { AnnouncementImage } from "./AnnouncementImage";
import { followHref } from "./follow";
import { useAnnouncementLists, useAnnouncements } from "./queries";
import { announcementTarget, markPopupShown, popupCandidate } from "./readLists";
import { announcementTexts as T } from "./texts";

export const POPUP_DELAY_MS = 2500;

/** Pops the announcement the service marks for it up once, a moment after the frame appears. */
export function AnnouncementPopup() {
  const platform = usePlatform();
  const items = useAnnouncements().data ?? [];
  const { read, shown } = useAnnouncementLists();
  const candidate = popupCandidate(items, read, shown);
  // The one on screen; kept after it is marked so that the dialog can leave with its content.
  const [popup, setPopup] = useState<Announcement | null>(null);
  const candidateId = candidate?.id ?? null;

  useEffect(() => {
    if (candidate === null) return;
    // A new candidate starts the wait again.
    const timer = setTimeout(() => setPopup(candidate), POPUP_DELAY_MS);
    return () => clearTimeout(timer);
    // The wait belongs to the candidate's id: a refetch of the same announcement keeps it going.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [candidateId]);

  const open = usePopupTurn("announcement", popup !== null && popup.id === candidateId);
  return (
    <Modal open={open} onClose={() => popup && markPopupShown(popup.id)} title={popup?.title ?? ""}>
      {popup && (
        <div className="flex flex-col gap-4" data-announcement-popup={popup.id}>
          <AnnouncementImage src={popup.imageUrl} alt={popup.title} />
          <Button
            className="self-end"
            onClick={() => {
              markPopupShown(popup.id);
              followHref(platform, announcementTarget(popup));
            }}
          >
            {popup.buttonLabel || T.viewAnnouncement}
          </Button>
        </div>
      )}
    </Modal>
  );
}
