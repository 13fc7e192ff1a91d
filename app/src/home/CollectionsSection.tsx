import { useRef } from "react";
import { CollectionDeck, PackageIcon, SparkleIcon, cx } from "@mavlet/ui";
import type { Collection } from "@mavlet/ui/contract";
import { useCollections } from "../store/queries";
import { pickRandom } from "./pickRandom";
import { SectionHeader } from "./SectionHeader";
import { homeTexts } from "./texts";

const SHOWN = 4;

/**
 * The bundles shown: drawn once per visit of the page, then kept through refetches (less any that
 * are gone) instead of drawn again under the user's eyes.
 */
export function keptPicks(
  previous: readonly string[] | null,
  collections: readonly Collection[],
  random: () => number = Math.random,
): string[] {
  if (previous === null) return pickRandom(collections, SHOWN, random).map((c) => c.id);
  const present = new Set(collections.map((c) => c.id));
  return previous.filter((id) => present.has(id));
}

function usePickedCollections(collections: readonly Collection[] | undefined): Collection[] {
  const picked = useRef<string[] | null>(null);
  if (!collections) return [];
  picked.current = keptPicks(picked.current, collections);
  const byId = new Map(collections.map((c) => [c.id, c]));
  return picked.current.flatMap((id) => byId.get(id) ?? []);
}

export function CollectionsSection() {
  const collections = useCollections();
  const picked = usePickedCollections(collections.data);
  if (picked.length === 0) return null;
  const odd = picked.length % 2 === 1;
  return (
    <section className="section-rise" data-snap-section="" data-collections-section="">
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
