import type { ReactNode } from "react";
import {
  Button,
  CheckIcon,
  cx,
  formatSize,
  InfoIcon,
  Modal,
  packTitle,
  toPersianDigits,
  WarningIcon,
  type TitledProduct,
} from "@mavlet/ui";
import { DetectedVersionChip } from "./DetectedVersionChip";
import { downloadPercent, installPercent, isInstallWorking, wizardStep, type ControlState } from "./logic";
import { percentText, ProgressBar } from "./ProgressBar";
import { installStateTexts, installTexts as T } from "./texts";
import type { ControlActions } from "./useInstallControl";

export interface InstallWizardProps {
  entry: TitledProduct;
  open: boolean;
  onClose: () => void;
  state: ControlState;
  actions: ControlActions;
}

export const installStateLabel = (state: string) => installStateTexts[state] ?? T.processing;

/** "12 / 40": processed and total file counts, shown only once the total is known. */
export const fileCounts = (processed: number, total: number) =>
  total > 0 ? `${toPersianDigits(processed)}/${toPersianDigits(total)}` : null;

function Box({
  tone,
  title,
  children,
}: {
  tone: "info" | "success" | "danger";
  title?: string;
  children?: ReactNode;
}) {
  const color = { info: "var(--accent)", success: "var(--success)", danger: "var(--danger)" }[tone];
  return (
    <div
      className="flex gap-3 rounded-[var(--radius-2xl)] border p-3 text-sm"
      style={{
        borderColor: `color-mix(in oklch, ${color} 40%, transparent)`,
        background: `color-mix(in oklch, ${color} 10%, transparent)`,
      }}
      data-tone={tone}
    >
      <span style={{ color }} className="mt-0.5 shrink-0">
        {tone === "danger" ? (
          <WarningIcon className="size-5" />
        ) : tone === "success" ? (
          <CheckIcon className="size-5" />
        ) : (
          <InfoIcon className="size-5" />
        )}
      </span>
      <div className="flex flex-col gap-1">
        {title && <p className="font-semibold">{title}</p>}
        {children}
      </div>
    </div>
  );
}

const Path = ({ children }: { children: ReactNode }) => (
  <bdi dir="ltr" className="break-all font-mono text-xs text-[var(--text-muted)]">
    {children}
  </bdi>
);

function StepStrip({ step, done }: { step: number; done: boolean }) {
  return (
    <ol className="mb-4 grid grid-cols-4 gap-2 text-xs">
      {T.steps.map((label, i) => {
        const n = i + 1;
        const checked = done || n < step;
        return (
          <li
            key={label}
            aria-current={n === step ? "step" : undefined}
            className={cx(
              "flex flex-col items-center gap-1 text-center",
              n === step ? "text-[var(--text)]" : "text-[var(--text-faint)]",
            )}
          >
            <span
              className={cx(
                "grid size-7 place-items-center rounded-full border",
                n === step && "border-[var(--primary)] bg-[var(--primary)] text-[var(--primary-foreground)]",
                checked && n !== step && "border-[var(--success)] text-[var(--success)]",
              )}
            >
              {checked ? <CheckIcon className="size-4" /> : toPersianDigits(n)}
            </span>
            {label}
          </li>
        );
      })}
    </ol>
  );
}

/** The four steps of the automatic install; closing it never stops a job. */
export function InstallWizard({ entry, open, onClose, state, actions }: InstallWizardProps) {
  const step = wizardStep(state);
  const installState = state.install?.state;
  const done = installState === "done";
  const path = state.gameDir.trim();
  const component = state.detection?.component ?? null;
  return (
    <Modal open={open} onClose={onClose} title={T.wizardTitle(packTitle(entry))}>
      <div data-install-wizard={step} className="flex flex-col gap-4 text-sm">
        <StepStrip step={step} done={done} />
        {step === 1 && (
          <>
            <Box tone="info">
              <p>
                {T.chooseIntroStart} <bdi dir="ltr">{T.exampleExe}</bdi>
                {T.chooseIntroEnd}
              </p>
              <ul className="list-inside list-disc text-[var(--text-muted)]">
                {T.chooseExamples.map(([where, example]) => (
                  <li key={where}>
                    {where} <Path>{example}</Path>
                  </li>
                ))}
                <li>{T.chooseManual}</li>
              </ul>
            </Box>
            <p className="text-[var(--text-muted)]">{T.chooseNote}</p>
            <div className="flex flex-wrap items-center gap-3">
              <Button
                variant="secondary"
                size="sm"
                disabled={state.busy}
                onClick={() => void actions.chooseFolder()}
              >
                {T.chooseFolder}
              </Button>
              {path ? (
                <Path>{state.gameDir}</Path>
              ) : (
                <span className="text-[var(--text-faint)]">{T.noFolder}</span>
              )}
            </div>
            {state.checkError !== null && (
              <Box tone="danger">
                <p data-check-error="">{state.checkError}</p>
                <p className="text-[var(--text-muted)]">{T.checkHint}</p>
              </Box>
            )}
            <div className="flex justify-end gap-2">
              <Button variant="ghost" onClick={onClose}>
                {T.cancel}
              </Button>
              <Button loading={state.busy} disabled={path === ""} onClick={() => void actions.checkFolder()}>
                {T.checkFolder}
              </Button>
            </div>
          </>
        )}
        {step === 2 && (
          <>
            <Box tone="success" title={T.detectedTitle}>
              <p>{T.detectedText}</p>
            </Box>
            <div className="flex flex-wrap items-center gap-3">
              <Path>{state.gameDir}</Path>
              <DetectedVersionChip component={component} />
            </div>
            <p className="text-[var(--text-muted)]">{T.detectedNote}</p>
            <div className="flex justify-end gap-2">
              <Button variant="secondary" disabled={state.busy} onClick={() => void actions.chooseFolder()}>
                {T.changeFolder}
              </Button>
              <Button loading={state.busy} onClick={() => void actions.startDownload()}>
                {T.startDownload}
              </Button>
            </div>
          </>
        )}
        {step === 3 && state.download && (
          <>
            <DownloadStatus download={state.download} verifyingText={T.verifyingFiles} />
            <div className="flex flex-wrap items-center justify-between gap-2">
              <DetectedVersionChip component={component} />
              <div className="flex gap-2">
                {state.download.state === "running" && (
                  <Button
                    variant="secondary"
                    size="sm"
                    disabled={state.busy}
                    onClick={() => void actions.pause()}
                  >
                    {T.pause}
                  </Button>
                )}
                {state.download.state === "paused" && (
                  <Button size="sm" disabled={state.busy} onClick={() => void actions.resume()}>
                    {T.resume}
                  </Button>
                )}
                {state.download.state !== "verifying" && (
                  <Button
                    variant="danger"
                    size="sm"
                    disabled={state.busy}
                    onClick={() => void actions.cancel()}
                  >
                    {T.cancelDownload}
                  </Button>
                )}
              </div>
            </div>
            <p className="text-[var(--text-muted)]">{T.backgroundNote}</p>
          </>
        )}
        {step === 4 && done && (
          <div className="flex flex-col items-center gap-3 text-center">
            <span className="grid size-14 place-items-center rounded-full bg-[color-mix(in_oklch,var(--success)_18%,transparent)] text-[var(--success)]">
              <CheckIcon className="size-8" />
            </span>
            <p className="text-base font-bold">{T.doneTitle}</p>
            <p className="text-[var(--text-muted)]">{T.doneText}</p>
            <Button variant="success" onClick={onClose}>
              {T.finish}
            </Button>
          </div>
        )}
        {step === 4 && !done && isInstallWorking(installState) && state.install && (
          <div className="flex flex-col gap-3">
            <p className="flex justify-between">
              <span>{installStateLabel(state.install.state)}</span>
              <span>{fileCounts(state.install.processedFiles, state.install.totalFiles)}</span>
            </p>
            <ProgressBar percent={installPercent(state.install)} />
            <p className="text-[var(--warning)]">{T.keepOpen}</p>
          </div>
        )}
        {step === 4 && !done && !isInstallWorking(installState) && (
          <>
            <Box tone="success" title={T.readyTitle}>
              <p>{T.readyText}</p>
            </Box>
            <dl className="glass-inset flex flex-col gap-3 rounded-[var(--radius-2xl)] p-3">
              <div className="flex flex-col gap-1">
                <dt className="flex items-center justify-between text-[var(--text-muted)]">
                  {T.gameFolder}
                  <Button
                    variant="ghost"
                    size="sm"
                    disabled={state.busy}
                    onClick={() => void actions.chooseFolder()}
                  >
                    {T.change}
                  </Button>
                </dt>
                <dd>
                  {path ? (
                    <Path>{state.gameDir}</Path>
                  ) : (
                    <span className="text-[var(--danger)]">{T.chooseAgain}</span>
                  )}
                </dd>
              </div>
              <div className="flex items-center justify-between gap-2">
                <dt className="text-[var(--text-muted)]">{T.gameVersion}</dt>
                <dd>{component ? <DetectedVersionChip component={component} /> : T.checkedAtInstall}</dd>
              </div>
            </dl>
            <div className="flex justify-end gap-2">
              <Button variant="ghost" onClick={onClose}>
                {T.cancel}
              </Button>
              <Button
                variant="success"
                disabled={state.busy || path === ""}
                onClick={() => void actions.install()}
              >
                {T.install}
              </Button>
            </div>
          </>
        )}
      </div>
    </Modal>
  );
}

/** The words, percentage and bar of a download in progress, as the control and the wizard show it. */
export function DownloadStatus({
  download,
  verifyingText,
}: {
  download: NonNullable<ControlState["download"]>;
  verifyingText: string;
}) {
  const percent = downloadPercent(download);
  const status =
    download.state === "verifying"
      ? verifyingText
      : download.state === "paused"
        ? T.paused
        : T.sizeOf(formatSize(download.downloadedBytes), formatSize(download.totalBytes));
  return (
    <div className="flex flex-col gap-1.5" data-download-state={download.state}>
      <p className="flex justify-between gap-2 text-xs">
        <span>{status}</span>
        <span>{percentText(percent)}</span>
      </p>
      <ProgressBar percent={percent} />
    </div>
  );
}
