import { ScreenPlaceholder } from "../frame/ScreenPlaceholder";
import { storeTexts } from "./texts";

export function TimelineScreen() {
  return <ScreenPlaceholder screen="TimelineScreen" title={storeTexts.timeline} />;
}
