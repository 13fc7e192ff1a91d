import { useSearchParams } from "react-router";
import { ProductCard } from "@mavlet/ui";
import { ScreenPlaceholder } from "../frame/ScreenPlaceholder";
import type { CatalogQuery } from "./api";
import { useCatalog } from "./queries";
import { storeTexts } from "./texts";

/** The catalogue query of one browse term: a platform is the product's category. */
function browseQuery(kind: string | null, value: string): CatalogQuery {
  if (kind === "platform") return { category: value, pageSize: 100 };
  if (kind === "genre") return { genre: value, pageSize: 100 };
  return { tag: value, pageSize: 100 };
}

export function BrowseScreen() {
  const [params] = useSearchParams();
  const value = params.get("value") ?? "";
  const catalog = useCatalog(browseQuery(params.get("kind"), value));
  return (
    <ScreenPlaceholder screen="BrowseScreen" title={storeTexts.browse} detail={value || undefined}>
      <div className="grid grid-cols-2 gap-4 xl:grid-cols-3">
        {catalog.data?.items.map((p, i) => (
          <ProductCard key={p.id} product={p} index={i} />
        ))}
      </div>
    </ScreenPlaceholder>
  );
}
