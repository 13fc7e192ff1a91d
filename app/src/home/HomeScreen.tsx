import { ScreenPlaceholder } from "../frame/ScreenPlaceholder";
import { homeTexts } from "./texts";

export function HomeScreen() {
  return <ScreenPlaceholder screen="HomeScreen" title={homeTexts.title} />;
}
