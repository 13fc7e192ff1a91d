import { useEffect, useState } from "react";
import { Badge, CheckIcon, CopyIcon, formatSize, toast } from "@mavlet/ui";
import type { DownloadLink } from "@mavlet/ui/contract";
import { failureMessage } from "../core/errors";
import { frameApi } from "../frame/api";
import { linkKindTexts, installTexts as T } from "./texts";

export const COPIED_MS = 1500;

/** Copies a text; true once the clipboard has it. */
export async function copyText(text: string): Promise<boolean> {
  try {
    await navigator.clipboard.writeText(text);
    return true;
  } catch {
    return false;
  }
}

/** True for `COPIED_MS` after each call of the returned marker. */
export function useCopied(): [boolean, () => void] {
  const [at, setAt] = useState(0);
  useEffect(() => {
    if (!at) return;
    const timer = setTimeout(() => setAt(0), COPIED_MS);
    return () => clearTimeout(timer);
  }, [at]);
  return [at !== 0, () => setAt(Date.now())];
}

/** One manual download: the row opens it in the browser, the small button copies its address. */
export function DownloadLinkRow({ link }: { link: DownloadLink }) {
  const [opening, setOpening] = useState(false);
  const [copied, markCopied] = useCopied();
  const open = async () => {
    setOpening(true);
    try {
      await frameApi.openExternal(link.url);
    } catch (error) {
      toast.error(failureMessage(error, T.openLinkFailed));
    } finally {
      setOpening(false);
    }
  };
  const copy = async () => {
    if (await copyText(link.url)) markCopied();
    else toast.error(T.copyLinkFailed);
  };
  return (
    <li className="glass-inset flex items-stretch gap-1 rounded-[var(--radius-control)]" data-link={link.id}>
      <button
        type="button"
        disabled={opening}
        onClick={() => void open()}
        className="flex min-w-0 flex-1 flex-col items-start gap-1 px-3 py-2 text-start hover:bg-white/5 disabled:opacity-60"
      >
        <span className="flex flex-wrap items-center gap-2 text-sm font-semibold">
          {link.label}
          <Badge tone="accent">{linkKindTexts[link.kind]}</Badge>
          {link.sizeBytes !== null && (
            <span className="text-xs font-normal text-[var(--text-muted)]">{formatSize(link.sizeBytes)}</span>
          )}
        </span>
        {link.note !== "" && <span className="text-xs text-[var(--text-muted)]">{link.note}</span>}
      </button>
      <button
        type="button"
        title={T.copyLink}
        aria-label={T.copyLinkOf(link.label)}
        onClick={() => void copy()}
        className="grid w-10 shrink-0 place-items-center text-[var(--text-muted)] hover:text-[var(--text)]"
      >
        {copied ? <CheckIcon className="size-4 text-[var(--success)]" /> : <CopyIcon className="size-4" />}
      </button>
    </li>
  );
}
