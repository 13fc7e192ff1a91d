import { useEffect } from "react";
import { Link, useParams } from "react-router";
import {
  Button,
  EmptyState,
  MarkdownView,
  MegaphoneIcon,
  Skeleton,
  formatDate,
  usePlatform,
} from "@mavlet/ui";
import { AnnouncementImage } from "./AnnouncementImage";
import { followHref } from "./follow";
import { useAnnouncements } from "./queries";
import { markRead } from "./readLists";
import { announcementTexts as T } from "./texts";

export function AnnouncementScreen() {
  const { announcementId } = useParams();
  const platform = usePlatform();
  const announcements = useAnnouncements();
  const announcement = announcements.data?.find((a) => a.id === announcementId);

  useEffect(() => {
    if (announcement) markRead(announcement.id);
  }, [announcement]);

  let body;
  if (!announcements.data && announcements.isPending) body = <Skeleton className="h-64 w-full" />;
  else if (!announcement) body = <EmptyState icon={<MegaphoneIcon />} title={T.notFound} />;
  else {
    body = (
      <article
        className="glass flex flex-col gap-4 rounded-[var(--radius-3xl)] p-6"
        data-announcement={announcement.id}
      >
        <AnnouncementImage src={announcement.imageUrl} alt={announcement.title} zoomable />
        <h1 className="text-2xl font-extrabold">
          <bdi>{announcement.title}</bdi>
        </h1>
        <p className="text-xs text-[var(--text-faint)]">{formatDate(announcement.publishedAt)}</p>
        {announcement.body && <MarkdownView source={announcement.body} zoomable className="leading-8" />}
        {announcement.buttonHref && (
          <Button className="self-start" onClick={() => followHref(platform, announcement.buttonHref)}>
            {announcement.buttonLabel || T.view}
          </Button>
        )}
      </article>
    );
  }

  return (
    <section className="flex flex-col gap-6 px-[var(--page-gutter)] py-8" data-screen="AnnouncementScreen">
      <Link
        to="/announcements"
        className="self-start text-sm text-[var(--text-muted)] hover:text-[var(--text)]"
      >
        {T.allAnnouncements}
      </Link>
      {body}
    </section>
  );
}
