import { ScreenPlaceholder } from "../frame/ScreenPlaceholder";
import { pollTexts } from "./texts";

export function PollScreen() {
  return <ScreenPlaceholder screen="PollScreen" title={pollTexts.title} />;
}

/** The invitation to a new poll round; shown by the poll screens' own work. */
export function PollInvitePopup() {
  return null;
}
