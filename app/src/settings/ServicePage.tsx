import type { ReactNode } from "react";
import type { UseQueryResult } from "@tanstack/react-query";
import type { MarkdownPage } from "@mavlet/ui/contract";
import { EmptyState, MarkdownView, Skeleton, WarningIcon, formatDate } from "@mavlet/ui";
import { settingsTexts as T } from "./texts";

/** A page of the service's own text (about, terms): its header, the markdown body and its date. */
export function ServicePage({
  screen,
  title,
  subtitle,
  page,
  footer,
}: {
  screen: string;
  title: string;
  subtitle: string;
  page: UseQueryResult<MarkdownPage>;
  footer: ReactNode;
}) {
  let body;
  if (!page.data && page.isPending) {
    body = (
      <div className="flex flex-col gap-3" data-loading="">
        {["w-3/4", "w-full", "w-5/6", "w-2/3"].map((width) => (
          <Skeleton key={width} className={`h-4 ${width}`} />
        ))}
      </div>
    );
  } else if (!page.data) {
    body = <EmptyState icon={<WarningIcon />} title={T.pageFailed} description={T.tryLater} />;
  } else {
    body = (
      <>
        <MarkdownView source={page.data.body} className="leading-8" />
        <p className="text-xs text-[var(--text-faint)]">
          {T.lastUpdated}
          {formatDate(page.data.updatedAt)}
        </p>
      </>
    );
  }
  return (
    <section className="flex flex-col gap-6 px-[var(--page-gutter)] py-8" data-screen={screen}>
      <header className="flex flex-col gap-2">
        <h1 className="text-2xl font-extrabold">{title}</h1>
        <p className="text-sm text-[var(--text-muted)]">{subtitle}</p>
      </header>
      <article className="glass flex flex-col gap-4 rounded-[var(--radius-3xl)] p-6">{body}</article>
      {footer}
    </section>
  );
}
