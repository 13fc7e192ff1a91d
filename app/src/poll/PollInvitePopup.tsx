import { useEffect, useMemo, useState } from "react";
import { useNavigate } from "react-router";
import { Button, CoverArt, Modal } from "@mavlet/ui";
import { usePopupTurn } from "../frame/popupQueue";
import { pickRandom, titleColour } from "./ballot";
import { usePollAnnounce, usePollRounds } from "./queries";
import { pollTexts as T } from "./texts";

export const INVITE_KEY_PREFIX = "mavlet.announce.poll.v1.";
const INVITE_DELAY_MS = 2_500;
const COVERS = 4;

/** Whether this round has not invited yet; storage that cannot be read never invites. */
function notInvitedYet(roundId: string): boolean {
  try {
    return localStorage.getItem(INVITE_KEY_PREFIX + roundId) !== "1";
  } catch {
    return false;
  }
}

function rememberInvited(roundId: string) {
  try {
    localStorage.setItem(INVITE_KEY_PREFIX + roundId, "1");
  } catch {
    // Without storage the invitation may come again at the next start; nothing to tell the user.
  }
}

/** The one-time invitation to an open poll round, a little after the launcher has come up. */
export function PollInvitePopup() {
  const navigate = useNavigate();
  const rounds = usePollRounds();
  const [closed, setClosed] = useState<string | null>(null);
  const [open, setOpen] = useState(false);
  const openRound = rounds.data?.items.find((r) => r.status === "open")?.id ?? null;
  const inviting = useMemo(
    () => (openRound !== null && openRound !== closed && notInvitedYet(openRound) ? openRound : null),
    [openRound, closed],
  );
  const announce = usePollAnnounce(inviting);

  useEffect(() => {
    if (inviting === null) return;
    const timer = setTimeout(() => setOpen(true), INVITE_DELAY_MS);
    return () => clearTimeout(timer);
  }, [inviting]);

  const covers = useMemo(
    () =>
      pickRandom(
        (announce.data?.items ?? []).filter((t) => t.cover?.src),
        COVERS,
      ),
    [announce.data],
  );

  const shown = usePopupTurn("poll-invite", open && inviting !== null);

  const close = () => {
    if (inviting !== null) {
      rememberInvited(inviting);
      setClosed(inviting);
    }
    setOpen(false);
  };

  return (
    <Modal open={shown} onClose={close} title={T.inviteTitle}>
      <div className="flex flex-col gap-4" data-poll-invite="">
        {covers.length > 0 && (
          <div className="grid grid-cols-4 gap-2">
            {covers.map((title) => (
              <CoverArt
                key={title.id}
                color={titleColour(title.id)}
                image={title.cover}
                eager
                sizes="7rem"
                className="aspect-[2/3] rounded-[var(--radius-2xl)]"
              />
            ))}
          </div>
        )}
        <p className="text-sm leading-7">{T.inviteText}</p>
        <Button
          onClick={() => {
            close();
            navigate("/poll");
          }}
        >
          {T.inviteGo}
        </Button>
      </div>
    </Modal>
  );
}
