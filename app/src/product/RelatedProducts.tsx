import { PosterCard } from "@mavlet/ui";
import type { Product } from "@mavlet/ui/contract";
import { useCatalog } from "../store/queries";
import { Section } from "./ProductSections";
import { relatedProducts } from "./related";
import { productTexts as T } from "./texts";

/** Up to four products like this one, from the first hundred of the catalogue. */
export function RelatedProducts({ product }: { product: Product }) {
  const catalog = useCatalog({ pageSize: 100 });
  const related = relatedProducts(product, catalog.data?.items ?? []);
  if (related.length === 0) return null;
  return (
    <Section id="related">
      <div>
        <h2 className="text-lg font-bold">{T.relatedTitle}</h2>
        <p className="text-sm text-[var(--text-muted)]">{T.relatedSubline}</p>
      </div>
      <div className="grid grid-cols-2 gap-4 lg:grid-cols-4">
        {related.map((p) => (
          <PosterCard key={p.id} product={p} />
        ))}
      </div>
    </Section>
  );
}
