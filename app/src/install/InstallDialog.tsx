import { Button, formatNumber, LockIcon, Modal, packTitle, Skeleton, toast } from "@mavlet/ui";
import type { InstallBlockedReason } from "@mavlet/ui/contract";
import { useDownloadLinks, useInstallGuides } from "../library/queries";
import { copyText, DownloadLinkRow, useCopied } from "./DownloadLinkRow";
import { InstallGuideView } from "./InstallGuideView";
import { guideFor } from "./logic";
import { blockedTexts, installTexts as T } from "./texts";

export interface InstallItem {
  id: string;
  title: string;
  titleEn: string;
  category: string;
}

export interface InstallDialogProps {
  entry: InstallItem;
  open: boolean;
  onClose: () => void;
  onInstall?: () => void;
  installable: boolean;
  installBlockedReason: InstallBlockedReason | null;
  canAutoInstall?: boolean;
}

/** The ways to a pack: the automatic install (or why it is closed), the manual links, the guide. */
export function InstallDialog({
  entry,
  open,
  onClose,
  onInstall,
  installable,
  installBlockedReason,
  canAutoInstall = true,
}: InstallDialogProps) {
  const links = useDownloadLinks(entry.id, open);
  const guides = useInstallGuides();
  const [copied, markCopied] = useCopied();
  const items = links.data ?? [];
  const loading = links.isPending && links.fetchStatus !== "idle";
  const guide = guideFor(guides.data, entry.category, items.length);
  // Without a reason the closed install would have nothing to say; the product page's rule applies.
  const blocked = blockedTexts[installBlockedReason ?? "unreleased"];
  const copyAll = async () => {
    if (await copyText(items.map((l) => l.url).join("\n"))) markCopied();
    else toast.error(T.copyAllFailed);
  };
  return (
    <Modal open={open} onClose={onClose} title={T.wizardTitle(packTitle(entry))}>
      <div className="flex flex-col gap-5 text-sm" data-install-dialog={entry.id}>
        {canAutoInstall && (
          <section className="flex flex-col gap-3">
            <p>{T.autoIntro}</p>
            <div className="relative">
              <Button
                variant="success"
                size="lg"
                className={installable ? "w-full" : "w-full blur-[2px]"}
                disabled={!installable}
                tabIndex={installable ? undefined : -1}
                aria-hidden={installable ? undefined : true}
                onClick={onInstall}
              >
                {T.install}
              </Button>
              {!installable && (
                <div
                  className="absolute inset-0 flex items-center justify-center gap-3 rounded-[var(--radius-control)] bg-black/55 px-3"
                  data-blocked={installBlockedReason ?? "unreleased"}
                >
                  <LockIcon className="size-5 shrink-0 text-[var(--warning)]" />
                  <span className="flex flex-col">
                    <span className="font-semibold">{blocked.title}</span>
                    <span className="text-xs text-[var(--text-muted)]">{blocked.explanation}</span>
                  </span>
                </div>
              )}
            </div>
          </section>
        )}
        {(loading || items.length > 0) && (
          <section className="flex flex-col gap-2">
            <div className="flex items-center justify-between gap-2">
              <h3 className="font-bold">{T.linksHeading}</h3>
              {!loading && items.length > 1 && (
                <Button variant="ghost" size="sm" onClick={() => void copyAll()}>
                  {copied ? T.copied : T.copyAll(formatNumber(items.length))}
                </Button>
              )}
            </div>
            {loading ? (
              <>
                <Skeleton className="h-14" />
                <Skeleton className="h-14" />
              </>
            ) : (
              <ul className="flex flex-col gap-2">
                {items.map((link) => (
                  <DownloadLinkRow key={link.id} link={link} />
                ))}
              </ul>
            )}
          </section>
        )}
        {guide && <InstallGuideView guide={guide} />}
        {!canAutoInstall && !loading && items.length === 0 && (
          <p className="text-[var(--text-muted)]" data-no-installer="">
            {T.noInstaller}
          </p>
        )}
      </div>
    </Modal>
  );
}
