import { Badge, DownloadIcon } from "@mavlet/ui";
import { libraryTexts as T } from "./texts";

/** The downloads page: a plain notice for now, laid out as the pages that are still to come. */
export function DownloadsScreen() {
  return (
    <section className="flex flex-col gap-6 px-[var(--page-gutter)] py-8" data-screen="DownloadsScreen">
      <header className="glass flex items-center gap-4 rounded-[var(--radius-3xl)] p-6">
        <span className="grid size-14 place-items-center rounded-[var(--radius-2xl)] bg-[color-mix(in_oklch,var(--primary)_18%,transparent)] text-[var(--primary)]">
          <DownloadIcon className="size-7" />
        </span>
        <div>
          <p className="text-xs font-semibold text-[var(--accent)]">{T.downloadsEyebrow}</p>
          <h1 className="text-2xl font-extrabold">{T.downloads}</h1>
          <p className="mt-1 text-sm text-[var(--text-muted)]">{T.downloadsDescription}</p>
        </div>
      </header>
      <div className="glass-inset flex flex-col items-start gap-2 rounded-[var(--radius-3xl)] p-6">
        <h2 className="text-lg font-bold">{T.downloadsPanelTitle}</h2>
        <p className="text-sm text-[var(--text-muted)]">{T.downloadsPanelText}</p>
        <Badge tone="warning">{T.soon}</Badge>
      </div>
    </section>
  );
}
