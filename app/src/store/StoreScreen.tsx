import { PosterCard } from "@mavlet/ui";
import { ScreenPlaceholder } from "../frame/ScreenPlaceholder";
import { useCatalogPages } from "./queries";
import { storeTexts } from "./texts";

const NO_FILTER = {};

export function StoreScreen() {
  const pages = useCatalogPages(NO_FILTER, 20);
  const products = pages.data?.pages.flatMap((p) => p.items) ?? [];
  return (
    <ScreenPlaceholder screen="StoreScreen" title={storeTexts.store}>
      <div className="grid grid-cols-[repeat(auto-fill,minmax(10rem,1fr))] gap-4">
        {products.map((p, i) => (
          <PosterCard key={p.id} product={p} eager={i < 8} />
        ))}
      </div>
    </ScreenPlaceholder>
  );
}
