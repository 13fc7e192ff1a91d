import { useState } from "react";
import type { Attachment } from "@mavlet/ui/contract";
import {
  Button,
  CloseIcon,
  FileIcon,
  ImageIcon,
  PaperclipIcon,
  SendIcon,
  Spinner,
  Hint,
  formatNumber,
  toast,
} from "@mavlet/ui";
import { failureMessage } from "../core/errors";
import { supportApi } from "./api";
import { formatAttachmentSize } from "./tickets";
import { supportTexts as T } from "./texts";

export const MAX_MESSAGE_LENGTH = 4000;
export const MAX_ATTACHMENTS = 5;

export interface TicketComposerProps {
  ticketId?: string;
  placeholder?: string;
  submitLabel?: string;
  autoFocus?: boolean;
  /** Gets the trimmed text, the attachments' ids in order, and `reset`, which the caller runs on success. */
  onSubmit: (body: string, attachmentIds: string[], reset: () => void) => Promise<void>;
}

export function TicketComposer({
  ticketId,
  placeholder = T.composerPlaceholder,
  submitLabel = T.send,
  autoFocus = false,
  onSubmit,
}: TicketComposerProps) {
  const [text, setText] = useState("");
  const [attachments, setAttachments] = useState<Attachment[]>([]);
  const [picking, setPicking] = useState(false);
  const [sending, setSending] = useState(false);
  const full = attachments.length >= MAX_ATTACHMENTS;
  const canSend = (text.trim() !== "" || attachments.length > 0) && !picking && !sending;

  const reset = () => {
    setText("");
    setAttachments([]);
  };

  const pick = async () => {
    setPicking(true);
    try {
      const attachment = await supportApi.pickSupportAttachment(ticketId);
      if (attachment) setAttachments((list) => [...list, attachment]);
    } catch (error) {
      // The core's size refusals are plain texts, so they too end in the fixed text.
      toast.error(failureMessage(error, T.uploadFailed));
    } finally {
      setPicking(false);
    }
  };

  const remove = (id: string) => {
    setAttachments((list) => list.filter((a) => a.id !== id));
    // Already gone from the message; a deletion the service misses only leaves an unused upload.
    supportApi.deleteSupportAttachment(id).catch(() => {});
  };

  const submit = async () => {
    if (!canSend) return;
    setSending(true);
    try {
      await onSubmit(
        text.trim(),
        attachments.map((a) => a.id),
        reset,
      );
    } finally {
      setSending(false);
    }
  };

  return (
    <div className="glass-inset flex flex-col gap-3 rounded-[var(--radius-2xl)] p-3" data-composer="">
      <textarea
        value={text}
        onChange={(event) => setText(event.target.value)}
        maxLength={MAX_MESSAGE_LENGTH}
        rows={3}
        placeholder={placeholder}
        autoFocus={autoFocus}
        aria-label={placeholder}
        className="min-h-20 w-full resize-y rounded-[var(--radius-control)] border bg-[var(--surface-2)] p-3 text-sm leading-7 outline-none placeholder:text-[var(--text-faint)] focus:border-[var(--primary)]"
      />
      {attachments.length > 0 && (
        <ul className="flex flex-wrap gap-2" aria-label={T.attach}>
          {attachments.map((a) => (
            <li
              key={a.id}
              className="glass flex items-center gap-2 rounded-full py-1 ps-3 pe-1 text-xs"
              data-attachment-chip=""
            >
              {a.kind === "image" ? <ImageIcon className="size-4" /> : <FileIcon className="size-4" />}
              <bdi className="max-w-40 truncate">{a.filename}</bdi>
              <span className="text-[var(--text-faint)]">{formatAttachmentSize(a.sizeBytes)}</span>
              <button
                type="button"
                aria-label={T.remove(a.filename)}
                onClick={() => remove(a.id)}
                className="rounded-full p-1 text-[var(--text-muted)] hover:bg-white/10 hover:text-[var(--danger)]"
              >
                <CloseIcon className="size-3.5" />
              </button>
            </li>
          ))}
        </ul>
      )}
      <div className="flex items-center gap-2">
        <Hint label={full ? T.attachLimit(formatNumber(MAX_ATTACHMENTS)) : T.attachHint}>
          <span className="inline-flex">
            <Button variant="ghost" size="sm" disabled={picking || full} onClick={() => void pick()}>
              {picking ? <Spinner className="[&>span]:size-4" /> : <PaperclipIcon className="size-4" />}
              {T.attach}
            </Button>
          </span>
        </Hint>
        <span className="ms-auto text-xs text-[var(--text-faint)]" data-counter="">
          {formatNumber(text.length)} / {formatNumber(MAX_MESSAGE_LENGTH)}
        </span>
        <Button size="sm" disabled={!canSend} loading={sending} onClick={() => void submit()}>
          <SendIcon className="size-4" />
          {submitLabel}
        </Button>
      </div>
    </div>
  );
}
