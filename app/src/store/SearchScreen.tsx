import { useSearchParams } from "react-router";
import { ScreenPlaceholder } from "../frame/ScreenPlaceholder";
import { storeTexts } from "./texts";

export function SearchScreen() {
  const [params] = useSearchParams();
  return (
    <ScreenPlaceholder
      screen="SearchScreen"
      title={storeTexts.search}
      detail={params.get("q") ?? undefined}
    />
  );
}
