import { ScreenPlaceholder } from "../frame/ScreenPlaceholder";
import { supportTexts } from "./texts";

export function SupportScreen() {
  return <ScreenPlaceholder screen="SupportScreen" title={supportTexts.support} />;
}
