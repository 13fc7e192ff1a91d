import { useMemo, useState } from "react";
import {
  Badge,
  Button,
  EmptyState,
  LibraryIcon,
  SearchIcon,
  Skeleton,
  usePlatform,
  WarningIcon,
} from "@mavlet/ui";
import type { InstallRecord, LibraryEntry } from "@mavlet/ui/contract";
import { InstallControl } from "../install/InstallControl";
import { InstallDialog } from "../install/InstallDialog";
import { blockedReason } from "../install/logic";
import { useInstalls } from "../install/queries";
import { installTexts } from "../install/texts";
import { emptyFilter, genreOptions, passesFilter, platformOptions, type LibraryFilter } from "./filter";
import { LibraryFilterBar } from "./LibraryFilterBar";
import { LibraryTile } from "./LibraryTile";
import { useLibrary } from "./queries";
import { libraryTexts as T } from "./texts";

/** What sits under a tile: the install control, or the form that says why there is none. */
function TileAction({ entry, record }: { entry: LibraryEntry; record: InstallRecord | null }) {
  const [open, setOpen] = useState(false);
  const reason = blockedReason(entry);
  if (reason === null) return <InstallControl entry={entry} installed={record} />;
  if (reason === "unreleased") {
    return (
      <span title={T.unreleasedHint} className="block">
        <Button variant="success" className="w-full" disabled>
          {installTexts.downloadAndInstall}
        </Button>
      </span>
    );
  }
  return (
    <>
      <Button variant="success" className="w-full" onClick={() => setOpen(true)}>
        {installTexts.downloadAndInstall}
      </Button>
      <InstallDialog
        entry={entry}
        open={open}
        onClose={() => setOpen(false)}
        installable={false}
        installBlockedReason={reason}
        canAutoInstall={reason !== "platform"}
      />
    </>
  );
}

export function LibraryScreen() {
  const { Link } = usePlatform();
  const library = useLibrary();
  const installs = useInstalls();
  const [filter, setFilter] = useState<LibraryFilter>(emptyFilter);
  const entries = useMemo(() => library.data ?? [], [library.data]);
  const platforms = useMemo(() => platformOptions(entries), [entries]);
  const genres = useMemo(() => genreOptions(entries), [entries]);
  const shown = entries.filter((e) => passesFilter(e, filter));
  const recordOf = (id: string) => installs.data?.find((r) => r.productId === id) ?? null;

  let body;
  if (library.isPending) {
    body = (
      <div className="grid grid-cols-[repeat(auto-fill,minmax(13rem,1fr))] gap-4">
        {Array.from({ length: 12 }, (_, i) => (
          <Skeleton key={i} className="aspect-[2/3] rounded-[var(--radius-3xl)]" />
        ))}
      </div>
    );
  } else if (library.isError && !library.data) {
    // A refresh that fails keeps the tiles already shown: the failure is only the first load's.
    body = <EmptyState icon={<WarningIcon />} title={T.failedTitle} description={T.failedText} />;
  } else if (entries.length === 0) {
    body = (
      <EmptyState
        icon={<LibraryIcon />}
        title={T.emptyTitle}
        description={T.emptyText}
        className="glass rounded-[var(--radius-3xl)]"
        action={
          <Button asChild>
            <Link to="/store">{T.toStore}</Link>
          </Button>
        }
      />
    );
  } else {
    body = (
      <>
        <LibraryFilterBar
          filter={filter}
          onChange={setFilter}
          platforms={platforms}
          genres={genres}
          shown={shown.length}
          total={entries.length}
        />
        {shown.length > 0 ? (
          <div className="grid grid-cols-[repeat(auto-fill,minmax(13rem,1fr))] gap-4">
            {shown.map((entry) => (
              <LibraryTile key={entry.id} entry={entry}>
                <TileAction entry={entry} record={recordOf(entry.id)} />
              </LibraryTile>
            ))}
          </div>
        ) : (
          <EmptyState
            icon={<SearchIcon />}
            title={T.noMatchTitle}
            description={T.noMatchText}
            action={
              <Button variant="secondary" onClick={() => setFilter(emptyFilter)}>
                {T.showAll}
              </Button>
            }
          />
        )}
      </>
    );
  }

  return (
    <section className="flex flex-col gap-5 px-[var(--page-gutter)] py-8" data-screen="LibraryScreen">
      <header className="flex flex-col gap-2">
        <div className="flex items-center gap-3">
          <h1 className="text-2xl font-extrabold">{T.library}</h1>
          <Badge tone="primary">{T.pill}</Badge>
        </div>
        <p className="text-sm text-[var(--text-muted)]">{T.intro}</p>
      </header>
      {body}
    </section>
  );
}
