import { useEffect } from "react";
import { Button, RefreshIcon, WarningIcon } from "@mavlet/ui";
import { InstallBlockedNote } from "../update/InstallBlockedNote";
import { useUpdateStore } from "../update/updateStore";
import { useLauncherVersion } from "./queries";
import { SettingsCard } from "./SettingsCard";
import { settingsTexts as T } from "./texts";

export function UpdateSection() {
  const update = useUpdateStore((s) => s.update);
  const checking = useUpdateStore((s) => s.checking);
  const installing = useUpdateStore((s) => s.installing);
  const error = useUpdateStore((s) => s.error);
  const check = useUpdateStore((s) => s.check);
  const openDialog = useUpdateStore((s) => s.openDialog);
  const running = useLauncherVersion().data;

  useEffect(() => {
    void useUpdateStore.getState().check("quiet");
  }, []);

  return (
    <SettingsCard
      name="update"
      icon={<RefreshIcon />}
      title={T.updateTitle}
      description={T.updateDescription}
    >
      <div className="flex flex-wrap items-center gap-3 text-sm">
        <span className="text-[var(--text-muted)]">{T.installedVersion}</span>
        <bdi dir="ltr" className="font-mono font-semibold" data-installed-version="">
          {update?.currentVersion ?? running ?? T.unknownVersion}
        </bdi>
        <Button
          variant="secondary"
          size="sm"
          className="ms-auto"
          loading={checking}
          onClick={() => void check("manual")}
        >
          {T.checkUpdate}
        </Button>
      </div>
      {update?.available && (
        <div
          className="glass-inset flex flex-wrap items-center gap-3 rounded-[var(--radius-2xl)] p-4 text-sm"
          data-update-ready=""
        >
          <p className="flex-1">
            {T.readyBefore}{" "}
            <bdi dir="ltr" className="font-mono font-semibold">
              {update.version}
            </bdi>{" "}
            {update.installBlocked ? T.publishedAfter : T.readyAfter}
          </p>
          {update.installBlocked ? (
            <InstallBlockedNote why={update.installBlocked} />
          ) : (
            <Button size="sm" disabled={installing} onClick={openDialog}>
              {installing ? T.updating : T.viewAndInstall}
            </Button>
          )}
        </div>
      )}
      {update && !update.available && <p className="text-sm text-[var(--success)]">{T.upToDate}</p>}
      {error && (
        <p role="alert" className="flex items-center gap-2 text-sm text-[var(--danger)]">
          <WarningIcon className="size-4 shrink-0" />
          {error}
        </p>
      )}
      <p className="text-xs text-[var(--text-faint)]">{T.autoChecks}</p>
    </SettingsCard>
  );
}
