import { useState } from "react";
import { Button, CalendarIcon, EmptyState, Skeleton, cx, formatDate, formatNumber } from "@mavlet/ui";
import { CatalogHeader } from "./catalogParts";
import { useTimelinePages } from "./queries";
import { eventsOf } from "./timeline";
import { storeTexts as T } from "./texts";
import { TimelineView } from "./TimelineView";

const KINDS = ["all", "release", "update"] as const;
type Kind = (typeof KINDS)[number];

function TimelineSkeleton() {
  return (
    <div className="timeline" aria-hidden="true" data-skeletons="">
      {Array.from({ length: 8 }, (_, i) => (
        <div key={i} className="timeline-item" data-side={i % 2 === 0 ? "start" : "end"}>
          <Skeleton className="timeline-card h-20 rounded-[var(--radius-2xl)]" />
        </div>
      ))}
    </div>
  );
}

function Counter({ value, label }: { value: number; label: string }) {
  return (
    <div className="glass flex flex-col rounded-[var(--radius-2xl)] px-4 py-3">
      <span className="text-xl font-extrabold">{formatNumber(value)}</span>
      <span className="text-xs text-[var(--text-muted)]">{label}</span>
    </div>
  );
}

/** The archive of every release and update, 40 events at a time. */
export function TimelineScreen() {
  const [kind, setKind] = useState<Kind>("all");
  // The kind goes to the service as it is, "all" included.
  const pages = useTimelinePages(kind, 40);
  const events = pages.data?.pages.flatMap(eventsOf) ?? [];
  const total = pages.data?.pages[0]?.total ?? 0;
  const first = events.find((e) => e.date);

  let body;
  if (pages.isError && !pages.isFetchNextPageError)
    body = <EmptyState icon={<CalendarIcon />} title={T.timelineError} description={T.tryLater} />;
  else if (!pages.data) body = <TimelineSkeleton />;
  else if (events.length === 0)
    body = <EmptyState icon={<CalendarIcon />} title={T.timelineEmpty} description={T.timelineEmptyText} />;
  else
    body = (
      <TimelineView
        events={events}
        footer={
          pages.hasNextPage && (
            <div className="mt-6 flex justify-center">
              <Button
                variant="secondary"
                loading={pages.isFetchingNextPage}
                onClick={() => void pages.fetchNextPage()}
              >
                {T.older}
              </Button>
            </div>
          )
        }
      />
    );

  return (
    <section className="px-[var(--page-gutter)] py-6" data-screen="TimelineScreen">
      <CatalogHeader
        title={T.timeline}
        line={T.timelineLine + (first?.date ? T.lastEvent(formatDate(first.date)) : "")}
      />
      <div role="group" className="glass-inset mb-6 inline-flex rounded-full p-1">
        {KINDS.map((k) => (
          <button
            key={k}
            type="button"
            aria-pressed={kind === k}
            onClick={() => setKind(k)}
            className={cx(
              "rounded-full px-4 py-1.5 text-sm",
              kind === k
                ? "bg-[var(--primary)] text-[var(--primary-foreground)]"
                : "text-[var(--text-muted)]",
            )}
          >
            {T.kinds[k]}
          </button>
        ))}
      </div>
      {total > 0 && (
        <div className="mb-6 grid grid-cols-3 gap-3" data-counters="">
          <Counter value={total} label={kind === "all" ? T.eventsTotal : T.eventsInView} />
          <Counter value={events.filter((e) => e.kind === "release").length} label={T.loadedReleases} />
          <Counter value={events.filter((e) => e.kind === "update").length} label={T.loadedUpdates} />
        </div>
      )}
      {body}
    </section>
  );
}
