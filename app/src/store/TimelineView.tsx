import { useEffect, useRef, type CSSProperties, type ReactNode } from "react";
import { useSpring } from "motion/react";
import { CoverArt, Pill, TitleMarquee, cx, dateParts, packTitle, usePlatform } from "@mavlet/ui";
import { eventTone, type TimelineEvent } from "./timeline";
import { storeTexts as T } from "./texts";
import "./store.css";

/** How far the rail is filled: from the list's top at 40% of the view to its end 25% above the view's bottom. */
export function railProgress(listTop: number, listHeight: number, viewHeight: number): number {
  const start = 0.4 * viewHeight;
  const span = listHeight - 0.35 * viewHeight;
  if (span <= 0) return listTop <= start ? 1 : 0;
  return Math.min(1, Math.max(0, (start - listTop) / span));
}

function statusLine({ product: p, date }: TimelineEvent): ReactNode {
  if (p.comingSoon || !date) return p.preOrder && !p.comingSoon ? T.preOrderNow : T.inTheOven;
  const parts = dateParts(date);
  return parts ? `${parts.day} ${parts.month} ${parts.year}` : date;
}

/** The rail's colours: each event's tone, blended in over the last 40% of the gap before it. */
function railGradient(events: TimelineEvent[]): string {
  if (events.length === 0) return "none";
  const tone = (i: number) => eventTone(events[i]!).color;
  const at = (i: number) => ((i + 0.5) / events.length) * 100;
  const stops = [`${tone(0)} ${at(0)}%`];
  for (let i = 1; i < events.length; i++) {
    stops.push(`${tone(i - 1)} ${at(i - 1) + (at(i) - at(i - 1)) * 0.6}%`, `${tone(i)} ${at(i)}%`);
  }
  return `linear-gradient(to bottom, ${tone(0)}, ${stops.join(", ")})`;
}

function EventCard({ event, index }: { event: TimelineEvent; index: number }) {
  const { Link, routes } = usePlatform();
  const tone = eventTone(event);
  const p = event.product;
  return (
    <Link
      to={routes.product(p)}
      title={event.changes[0]}
      className={cx(
        "timeline-card glass flex items-center gap-3 rounded-[var(--radius-2xl)] p-2.5 transition-transform hover:-translate-y-0.5",
        index === 0 && "border-[var(--primary)] shadow-[var(--elev-glow)]",
      )}
    >
      <CoverArt
        color={p.coverColor}
        image={p.banner ?? p.poster ?? p.thumb}
        sizes="10rem"
        glyph={false}
        className="aspect-video w-28 shrink-0 rounded-[var(--radius-control)]"
      />
      <span className="flex min-w-0 flex-1 flex-col gap-1.5">
        <TitleMarquee title={packTitle(p)} className="text-sm font-bold" />
        <span className="flex flex-wrap items-center gap-2 text-xs text-[var(--text-muted)]">
          <Pill text={tone.text} />
          <span>{statusLine(event)}</span>
        </span>
      </span>
    </Link>
  );
}

/**
 * Events alternating by side along a rail that fills as the list scrolls by. The first event is the
 * newest and is marked as such; `startIndex` continues the alternation of an earlier list.
 */
export function TimelineView({
  events,
  startIndex = 0,
  footer,
}: {
  events: TimelineEvent[];
  startIndex?: number;
  footer?: ReactNode;
}) {
  const { scrollContainer } = usePlatform();
  const list = useRef<HTMLOListElement>(null);
  const fill = useSpring(0, { stiffness: 90, damping: 26, mass: 0.6 });

  useEffect(() => {
    const el = list.current;
    const scroller = scrollContainer?.current;
    if (!el || !scroller) return;
    const measure = () => {
      const box = el.getBoundingClientRect();
      const view = scroller.getBoundingClientRect();
      fill.set(railProgress(box.top - view.top, box.height, view.height));
    };
    const paint = (v: number) => {
      el.style.setProperty("--fill", String(v));
      el.style.setProperty("--ring", String(Math.min(1, Math.max(0, (v - 0.86) / 0.14))));
    };
    const stop = fill.on("change", paint);
    measure();
    scroller.addEventListener("scroll", measure, { passive: true });
    return () => {
      stop();
      scroller.removeEventListener("scroll", measure);
    };
  }, [fill, scrollContainer, events.length]);

  return (
    <div className="timeline-view">
      <ol
        ref={list}
        className="timeline"
        style={{ "--rail": railGradient(events) } as CSSProperties}
        data-timeline=""
      >
        <span aria-hidden="true" className="timeline-rail" />
        <span aria-hidden="true" className="timeline-rail timeline-fill" />
        {events.map((event, i) => {
          const overall = i + startIndex;
          return (
            <li
              key={event.key}
              className="timeline-item"
              data-side={overall % 2 === 0 ? "start" : "end"}
              data-newest={overall === 0 ? "" : undefined}
              style={{ "--tone": eventTone(event).color } as CSSProperties}
            >
              <span aria-hidden="true" className="timeline-dot" />
              <EventCard event={event} index={overall} />
            </li>
          );
        })}
        <span aria-hidden="true" className="timeline-ring" />
      </ol>
      {footer}
    </div>
  );
}
