import { Link } from "react-router";
import { EmptyState, MegaphoneIcon, Skeleton, WarningIcon, cx, formatDate } from "@mavlet/ui";
import { useAnnouncementLists, useAnnouncements } from "./queries";
import { announcementPath } from "./readLists";
import { announcementTexts as T } from "./texts";

export function AnnouncementsScreen() {
  const announcements = useAnnouncements();
  const { read } = useAnnouncementLists();
  const items = announcements.data;

  let body;
  if (!items && announcements.isPending) body = <Skeleton className="h-20 w-full" />;
  else if (!items) body = <EmptyState icon={<WarningIcon />} title={T.listFailed} />;
  else if (items.length === 0) body = <EmptyState icon={<MegaphoneIcon />} title={T.none} />;
  else {
    body = (
      <ul className="flex flex-col gap-3">
        {items.map((a) => {
          const unread = !read.includes(a.id);
          return (
            <li key={a.id}>
              <Link
                to={announcementPath(a.id)}
                className="glass flex items-center gap-4 rounded-[var(--radius-2xl)] p-4 transition-colors hover:border-[var(--primary)]"
                data-announcement={a.id}
                data-unread={unread ? "" : undefined}
              >
                <span
                  aria-hidden="true"
                  className={cx(
                    "size-2.5 shrink-0 rounded-full",
                    unread ? "bg-[var(--accent)]" : "bg-transparent",
                  )}
                />
                <bdi className="min-w-0 flex-1 truncate font-semibold">{a.title}</bdi>
                <span className="shrink-0 text-xs text-[var(--text-faint)]">{formatDate(a.publishedAt)}</span>
              </Link>
            </li>
          );
        })}
      </ul>
    );
  }

  return (
    <section className="flex flex-col gap-6 px-[var(--page-gutter)] py-8" data-screen="AnnouncementsScreen">
      <h1 className="text-2xl font-extrabold">{T.list}</h1>
      {body}
    </section>
  );
}
