import { ScreenPlaceholder } from "../frame/ScreenPlaceholder";
import { pollTexts } from "./texts";

export function PollScreen() {
  return <ScreenPlaceholder screen="PollScreen" title={pollTexts.title} />;
}
