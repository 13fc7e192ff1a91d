import { useSearchParams } from "react-router";
import { ScreenPlaceholder } from "../frame/ScreenPlaceholder";
import { storeTexts } from "./texts";

export function BrowseScreen() {
  const [params] = useSearchParams();
  return (
    <ScreenPlaceholder
      screen="BrowseScreen"
      title={storeTexts.browse}
      detail={params.get("value") ?? undefined}
    />
  );
}
