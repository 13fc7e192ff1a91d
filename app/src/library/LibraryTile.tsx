import type { ReactNode } from "react";
import {
  Badge,
  CoverArt,
  formatDateShort,
  packTitle,
  platformIcon,
  platformLabel,
  usePlatform,
} from "@mavlet/ui";
import type { LibraryEntry } from "@mavlet/ui/contract";
import { blockedReason } from "../install/logic";
import { libraryTexts as T } from "./texts";

/** One owned product: its picture linking to its page, its title and pills, and its install entry. */
export function LibraryTile({ entry, children }: { entry: LibraryEntry; children: ReactNode }) {
  const { Link, routes } = usePlatform();
  const title = packTitle(entry);
  const platform = platformLabel(entry.category, entry.categoryLabel);
  const PlatformIcon = platformIcon(entry.category);
  const updated = entry.lastUpdatedAt ?? entry.releasedAt;
  const unreleased = blockedReason(entry) === "unreleased";
  return (
    <article
      className="glass flex flex-col overflow-hidden rounded-[var(--radius-3xl)]"
      data-library-tile={entry.id}
    >
      <div className="relative">
        <CoverArt
          color={entry.coverColor}
          image={entry.poster ?? entry.banner}
          className="aspect-[2/3]"
          sizes="(max-width: 40rem) 50vw, 15rem"
        />
        <Link to={routes.product(entry)} className="absolute inset-0" aria-label={title} />
        <div className="pointer-events-none absolute inset-x-2 top-2 flex items-start justify-between gap-2">
          {unreleased ? (
            <span className="pointer-events-auto" title={T.unreleasedHint}>
              <Badge tone="warning" className="art-pill">
                {T.unreleasedPill}
              </Badge>
            </span>
          ) : updated ? (
            <span className="pointer-events-auto" title={T.updatedHint(formatDateShort(updated))}>
              <Badge className="art-pill">{formatDateShort(updated)}</Badge>
            </span>
          ) : (
            <span />
          )}
          <span className="pointer-events-auto" title={T.platformHint(platform)}>
            <Badge className="gap-1 art-pill">
              <PlatformIcon className="size-3.5" />
              {platform}
            </Badge>
          </span>
        </div>
      </div>
      <div className="flex flex-1 flex-col gap-3 p-3">
        <h3 className="line-clamp-2 text-sm font-bold">
          <bdi>{title}</bdi>
        </h3>
        <div className="mt-auto">{children}</div>
      </div>
    </article>
  );
}
