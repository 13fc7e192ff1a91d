import { Link } from "react-router";
import { HistoryIcon, RefreshIcon, SparkleIcon, toPersianDigits } from "@mavlet/ui";
import type { Product, TimelinePage } from "@mavlet/ui/contract";
import { eventsOf } from "../store/timeline";
import { TimelineView } from "../store/TimelineView";
import { upcomingEvents } from "./select";
import { SectionHeader } from "./SectionHeader";
import { homeTexts as T } from "./texts";

/** The latest releases and updates, after the products still to come. */
export function TimelineTeaser({ page, products }: { page: TimelinePage | undefined; products: Product[] }) {
  if (!page || page.moments.length === 0) return null;
  const count = (kind: string) => toPersianDigits(page.moments.filter((m) => m.kind === kind).length);
  const more = page.total - page.moments.length;
  return (
    <section className="home-section section-rise" data-snap-section="" data-section="timeline">
      <SectionHeader
        icon={<HistoryIcon />}
        title={
          <Link to="/store/timeline" className="teaser-title">
            {T.timeline}
          </Link>
        }
        subtitle={
          <span className="inline-flex flex-wrap items-center gap-2">
            <span className="inline-flex items-center gap-1">
              <SparkleIcon className="size-3.5" />
              {count("release") + T.releases}
            </span>
            <span aria-hidden="true">·</span>
            <span className="inline-flex items-center gap-1">
              <RefreshIcon className="size-3.5" />
              {count("update") + T.updates}
            </span>
            <span aria-hidden="true">·</span>
            <span>{T.latest}</span>
          </span>
        }
        storeLink="/store/timeline"
        linkLabel={T.seeAll}
      />
      <TimelineView
        events={[...upcomingEvents(products), ...eventsOf(page)]}
        footer={
          <Link
            to="/store/timeline"
            className="mt-4 flex justify-center text-sm text-[var(--primary-hover)] hover:underline"
          >
            {more > 0 ? T.archiveMore(toPersianDigits(more)) : T.archiveAll}
          </Link>
        }
      />
    </section>
  );
}
