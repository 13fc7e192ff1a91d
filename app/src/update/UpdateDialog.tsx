import {
  Button,
  DownloadIcon,
  MarkdownView,
  Modal,
  SparkleIcon,
  Spinner,
  WarningIcon,
  formatNumber,
  formatSize,
} from "@mavlet/ui";
import { usePopupTurn } from "../frame/popupQueue";
import { InstallBlockedNote } from "./InstallBlockedNote";
import { progressView, useUpdateStore } from "./updateStore";
import { updateTexts as T } from "./texts";

function ProgressBox() {
  const progress = useUpdateStore((s) => s.progress);
  const view = progressView(progress);
  return (
    <div className="glass-inset flex flex-col gap-2 rounded-[var(--radius-2xl)] p-4" data-update-progress="">
      <div className="flex items-center gap-2 text-sm">
        <Spinner className="[&>span]:size-4" />
        <span>{view.label}</span>
        <span className="ms-auto font-semibold" data-progress-figure="">
          {view.percent === null
            ? formatSize(view.downloaded)
            : `${formatNumber(view.percent)}${T.percentSign}`}
        </span>
      </div>
      <div className="h-2 overflow-hidden rounded-full bg-white/10">
        <div
          className="h-full rounded-full bg-gradient-to-l from-[var(--grad-from)] to-[var(--grad-to)] transition-[width] duration-300"
          style={{ width: `${view.percent ?? 100}%` }}
          data-progress-bar=""
        />
      </div>
    </div>
  );
}

/** The offer of a new launcher version; it cannot be closed while the update installs. */
export function UpdateDialog() {
  const update = useUpdateStore((s) => s.update);
  const open = useUpdateStore((s) => s.dialogOpen);
  const installing = useUpdateStore((s) => s.installing);
  const error = useUpdateStore((s) => s.error);
  const install = useUpdateStore((s) => s.install);
  const dismiss = useUpdateStore((s) => s.dismiss);
  const closeDialog = useUpdateStore((s) => s.closeDialog);
  const shown = usePopupTurn("update", open && update?.available === true);
  const [before, version, after] = T.released(update?.version ?? "");
  // Where the install can only fail, the dialog tells how to update instead of offering it.
  const blocked = update?.installBlocked ?? null;

  return (
    <Modal open={shown} onClose={() => !installing && closeDialog()} title={T.dialogTitle}>
      <div className="flex flex-col gap-4" data-update-dialog="">
        <div className="flex items-center gap-4">
          <span className="grid size-12 shrink-0 place-items-center rounded-[var(--radius-2xl)] bg-gradient-to-br from-[var(--grad-from)] to-[var(--grad-to)]">
            <SparkleIcon className="size-6" />
          </span>
          <div className="flex flex-col gap-1 text-sm">
            <p className="font-semibold">
              {before}{" "}
              <bdi dir="ltr" className="font-mono">
                {version}
              </bdi>{" "}
              {after}
            </p>
            <p className="text-xs text-[var(--text-muted)]">
              {T.current}{" "}
              <bdi dir="ltr" className="font-mono">
                {update?.currentVersion}
              </bdi>
            </p>
          </div>
        </div>
        {update?.notes && (
          <div className="glass-inset flex flex-col gap-2 rounded-[var(--radius-2xl)] p-4">
            <h3 className="text-sm font-bold">{T.changes}</h3>
            <MarkdownView source={update.notes} className="text-sm" />
          </div>
        )}
        {installing && <ProgressBox />}
        {error && (
          <p
            role="alert"
            className="flex items-center gap-2 rounded-[var(--radius-control)] bg-[var(--danger)]/15 p-3 text-sm text-[var(--danger)]"
          >
            <WarningIcon className="size-4 shrink-0" />
            {error}
          </p>
        )}
        {blocked ? (
          <InstallBlockedNote why={blocked} />
        ) : (
          <p className="text-xs leading-6 text-[var(--text-faint)]">{T.note}</p>
        )}
        <div className="flex justify-end gap-2">
          <Button variant="ghost" disabled={installing} onClick={dismiss}>
            {T.later}
          </Button>
          {!blocked && (
            <Button loading={installing} onClick={() => void install()}>
              <DownloadIcon className="size-4" />
              {T.install}
            </Button>
          )}
        </div>
      </div>
    </Modal>
  );
}
