import { ScreenPlaceholder } from "../frame/ScreenPlaceholder";
import { storeTexts } from "./texts";

export function StoreScreen() {
  return <ScreenPlaceholder screen="StoreScreen" title={storeTexts.store} />;
}
