import { CollectionDeck, PackageIcon } from "@mavlet/ui";
import type { Collection } from "@mavlet/ui/contract";
import { productTexts as T } from "./texts";

/** The bundles that hold this product, as the home page deals them. */
export function ProductCollections({ collections }: { collections: Collection[] }) {
  if (collections.length === 0) return null;
  return (
    <section className="flex flex-col gap-3" data-product-collections="">
      <h2 className="flex items-center gap-2 text-lg font-bold">
        <PackageIcon className="size-5 text-[var(--primary)]" />
        {T.bundles}
      </h2>
      <div className="grid gap-4 2xl:grid-cols-2">
        {collections.map((c) => (
          <CollectionDeck key={c.id} collection={c} />
        ))}
      </div>
    </section>
  );
}
