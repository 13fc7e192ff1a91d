import { CollectionDeck, PackageIcon, SparkleIcon, cx } from "@mavlet/ui";
import { useCollections } from "../store/queries";
import { useKeptPicks } from "./pickRandom";
import { SectionHeader } from "./SectionHeader";
import { homeTexts } from "./texts";

const SHOWN = 4;

export function CollectionsSection() {
  const collections = useCollections();
  const picked = useKeptPicks(collections.data, SHOWN);
  if (picked.length === 0) return null;
  const odd = picked.length % 2 === 1;
  return (
    <section className="home-section section-rise" data-snap-section="" data-collections-section="">
      <SectionHeader
        icon={<PackageIcon />}
        title={
          <span className="inline-flex items-center gap-2">
            {homeTexts.bundles}
            <SparkleIcon className="size-4 text-[var(--accent)]" />
          </span>
        }
        storeLink="/store"
      />
      <div className="grid gap-4 @min-[48rem]:grid-cols-2">
        {picked.map((c, i) => (
          <div key={c.id} className={cx(odd && i === 0 && "@min-[48rem]:col-span-2")}>
            <CollectionDeck collection={c} tall={odd && i === 0} />
          </div>
        ))}
      </div>
    </section>
  );
}
