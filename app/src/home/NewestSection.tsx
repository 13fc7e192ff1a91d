import { ProductCard, SparkleIcon } from "@mavlet/ui";
import type { Product } from "@mavlet/ui/contract";
import { newestReleases } from "./select";
import { SectionHeader } from "./SectionHeader";
import { homeTexts as T } from "./texts";

export function NewestSection({ products }: { products: Product[] }) {
  const newest = newestReleases(products);
  if (newest.length === 0) return null;
  return (
    <section className="home-section section-rise" data-snap-section="" data-section="newest">
      <SectionHeader icon={<SparkleIcon />} title={T.newest} subtitle={T.newestText} storeLink="/store" />
      <div className="grid grid-cols-2 gap-4 @min-[56rem]:grid-cols-3">
        {newest.map((p, i) => (
          <ProductCard key={p.id} product={p} index={i} />
        ))}
      </div>
    </section>
  );
}
