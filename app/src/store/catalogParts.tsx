import { useEffect, useRef, type ReactNode } from "react";
import { Link } from "react-router";
import { ArrowRightIcon, Button, Skeleton, cx } from "@mavlet/ui";
import { storeTexts as T } from "./texts";
import { useInView } from "./useInView";

/** Placeholders in the shape of the cards that are loading. */
export function SkeletonCards({
  count,
  shape = "aspect-[2/3]",
  className,
}: {
  count: number;
  shape?: string;
  className?: string;
}) {
  return (
    <div className={className} aria-hidden="true" data-skeletons="">
      {Array.from({ length: count }, (_, i) => (
        <div key={i} className="flex flex-col gap-2">
          <Skeleton className={cx("w-full rounded-[var(--radius-3xl)]", shape)} />
          <Skeleton className="h-4 w-3/4" />
          <Skeleton className="h-3 w-1/2" />
        </div>
      ))}
    </div>
  );
}

/** The title block of a catalogue screen, with its way back to the store. */
export function CatalogHeader({
  title,
  line,
  children,
}: {
  title: ReactNode;
  line: ReactNode;
  children?: ReactNode;
}) {
  return (
    <header className="mb-6 flex flex-wrap items-end justify-between gap-4">
      <div className="min-w-0">
        <h1 className="text-2xl font-extrabold">{title}</h1>
        <p className="mt-2 text-sm text-[var(--text-muted)]">{line}</p>
      </div>
      <Link
        to="/store"
        className="inline-flex items-center gap-1.5 rounded-full px-3 py-1.5 text-sm text-[var(--text-muted)] hover:bg-white/5 hover:text-[var(--text)]"
      >
        <ArrowRightIcon className="size-4" />
        {T.backToStore}
      </Link>
      {children}
    </header>
  );
}

/**
 * The "more" button under an endless list: it fetches the next page itself once it comes within
 * 400 px of the visible area, and on a click. After a failed page it waits for the click, so a
 * failing service is not asked again and again.
 */
export function MoreButton({
  hasNext,
  loading,
  failed,
  onMore,
}: {
  hasNext: boolean;
  loading: boolean;
  failed: boolean;
  onMore: () => void;
}) {
  const ref = useRef<HTMLDivElement>(null);
  const near = useInView(ref, { rootMargin: "400px" });
  const more = useRef(onMore);
  more.current = onMore;
  useEffect(() => {
    if (near && hasNext && !loading && !failed) more.current();
  }, [near, hasNext, loading, failed]);
  return (
    <div ref={ref} className="mt-8 flex justify-center" data-more="">
      {hasNext && (
        <Button variant="secondary" loading={loading} onClick={onMore}>
          {T.more}
        </Button>
      )}
    </div>
  );
}
