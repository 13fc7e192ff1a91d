import { CategoryRibbon } from "@mavlet/ui";
import { ScreenPlaceholder } from "../frame/ScreenPlaceholder";
import { useCatalogFacets } from "../store/queries";
import { CollectionsSection } from "./CollectionsSection";
import { homeTexts } from "./texts";

const ALL = {};

export function HomeScreen() {
  const facets = useCatalogFacets(ALL);
  return (
    <ScreenPlaceholder screen="HomeScreen" title={homeTexts.title}>
      <div className="@container mx-auto max-w-[72rem]">
        {facets.data && <CategoryRibbon facets={facets.data} className="mb-10" />}
        <CollectionsSection />
      </div>
    </ScreenPlaceholder>
  );
}
