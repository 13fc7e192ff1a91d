import { ScreenPlaceholder } from "../frame/ScreenPlaceholder";
import { settingsTexts } from "./texts";

export function TermsScreen() {
  return <ScreenPlaceholder screen="TermsScreen" title={settingsTexts.terms} />;
}
