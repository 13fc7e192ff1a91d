import {
  ArrowLeftIcon,
  CoverArt,
  CupIcon,
  TitleMarquee,
  isAvailable,
  packTitle,
  usePlatform,
} from "@mavlet/ui";
import type { Product } from "@mavlet/ui/contract";
import { useKeptPicks } from "./pickRandom";
import { SectionHeader } from "./SectionHeader";
import { TermChips } from "./TermChips";
import { homeTexts as T } from "./texts";

export function FreePicks({ products }: { products: Product[] }) {
  const { Link, routes } = usePlatform();
  const picks = useKeptPicks(
    products.filter((p) => p.price.amount === 0 && isAvailable(p)),
    4,
  );
  if (picks.length === 0) return null;
  return (
    <section className="home-section section-rise free-box" data-snap-section="" data-section="free">
      <SectionHeader
        icon={<CupIcon />}
        from="#10b981"
        to="#14b8a6"
        title={T.free}
        subtitle={T.freeText}
        storeLink="/store?price=free"
        linkLabel={T.allFree}
      />
      <div className="grid gap-3 @min-[42rem]:grid-cols-2">
        {picks.map((p) => {
          const title = packTitle(p);
          return (
            <div
              key={p.id}
              className="free-row relative flex items-center gap-3 rounded-[var(--radius-2xl)] p-2.5"
            >
              <CoverArt
                color={p.coverColor}
                image={p.banner ?? p.poster}
                sizes="10rem"
                className="aspect-video w-28 shrink-0 rounded-[var(--radius-control)] @min-[36rem]:w-36 @min-[56rem]:w-40"
              />
              <div className="flex min-w-0 flex-1 flex-col gap-1.5">
                <TitleMarquee title={title} className="text-sm font-bold" />
                <TermChips product={p} />
              </div>
              <span className="inline-flex shrink-0 items-center gap-1 rounded-full bg-[var(--success)]/15 px-3 py-1.5 text-sm font-bold text-[var(--success)]">
                <span className="hidden @min-[36rem]:inline">{T.get}</span>
                <ArrowLeftIcon className="size-4" />
              </span>
              <Link to={routes.product(p)} aria-label={title} className="absolute inset-0 z-[1]" />
            </div>
          );
        })}
      </div>
    </section>
  );
}
