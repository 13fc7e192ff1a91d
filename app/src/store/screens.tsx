import { useSearchParams } from "react-router";
import { ScreenPlaceholder } from "../frame/ScreenPlaceholder";
import { storeTexts } from "./texts";

export function StoreScreen() {
  return <ScreenPlaceholder screen="StoreScreen" title={storeTexts.store} />;
}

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

export function TimelineScreen() {
  return <ScreenPlaceholder screen="TimelineScreen" title={storeTexts.timeline} />;
}
