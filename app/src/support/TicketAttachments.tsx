import { useEffect, useState } from "react";
import type { Attachment } from "@mavlet/ui/contract";
import { FileIcon, ImageOffIcon, Lightbox, Spinner, toast } from "@mavlet/ui";
import { failureMessage } from "../core/errors";
import { supportApi } from "./api";
import { formatAttachmentSize } from "./tickets";
import { supportTexts as T } from "./texts";

type Loaded = { state: "loading" } | { state: "failed" } | { state: "ready"; src: string };

/**
 * The data URL of one variant of an attachment, fetched through the core. An answer that comes back
 * after the attachment changed or the view went away is dropped.
 */
function useAttachmentData(attachmentId: string, variant: "thumb" | "full"): Loaded {
  const [loaded, setLoaded] = useState<Loaded>({ state: "loading" });
  useEffect(() => {
    let current = true;
    setLoaded({ state: "loading" });
    supportApi.getSupportAttachmentData(attachmentId, variant).then(
      ({ dataUrl }) => current && setLoaded({ state: "ready", src: dataUrl }),
      () => current && setLoaded({ state: "failed" }),
    );
    return () => {
      current = false;
    };
  }, [attachmentId, variant]);
  return loaded;
}

function ImageViewer({ attachment, onClose }: { attachment: Attachment; onClose: () => void }) {
  const full = useAttachmentData(attachment.id, "full");
  return (
    <Lightbox
      title={attachment.filename}
      onClose={onClose}
      className="fixed inset-0 z-[90] grid place-items-center p-8"
    >
      <div data-attachment-viewer="" className="contents">
        {full.state === "loading" && <Spinner />}
        {full.state === "failed" && <p className="text-sm text-white/80">{T.imageFailed}</p>}
        {full.state === "ready" && (
          <img src={full.src} alt={attachment.filename} className="max-h-full max-w-full object-contain" />
        )}
      </div>
    </Lightbox>
  );
}

function ImageAttachment({ attachment }: { attachment: Attachment }) {
  const thumb = useAttachmentData(attachment.id, "thumb");
  const [open, setOpen] = useState(false);
  return (
    <>
      <button
        type="button"
        onClick={() => setOpen(true)}
        aria-label={attachment.filename}
        className="glass-inset grid size-24 place-items-center overflow-hidden rounded-[var(--radius-control)]"
        data-attachment={attachment.id}
      >
        {thumb.state === "loading" && <Spinner />}
        {thumb.state === "failed" && (
          <span className="flex flex-col items-center gap-1 text-xs text-[var(--text-faint)]">
            <ImageOffIcon className="size-5" />
            {T.thumbFailed}
          </span>
        )}
        {thumb.state === "ready" && <img src={thumb.src} alt="" className="size-full object-cover" />}
      </button>
      {open && <ImageViewer attachment={attachment} onClose={() => setOpen(false)} />}
    </>
  );
}

function FileAttachment({ attachment }: { attachment: Attachment }) {
  const [busy, setBusy] = useState(false);
  const save = async () => {
    setBusy(true);
    try {
      if (await supportApi.saveSupportAttachment(attachment.id, attachment.filename)) toast.success(T.saved);
    } catch (error) {
      toast.error(failureMessage(error, T.saveFailed));
    } finally {
      setBusy(false);
    }
  };
  return (
    <button
      type="button"
      disabled={busy}
      aria-busy={busy || undefined}
      onClick={() => void save()}
      className="glass-inset flex items-center gap-2 rounded-[var(--radius-control)] px-3 py-2 text-xs disabled:opacity-60"
      data-attachment={attachment.id}
    >
      {busy ? <Spinner className="[&>span]:size-4" /> : <FileIcon className="size-4" />}
      <bdi className="max-w-48 truncate">{attachment.filename}</bdi>
      <span className="text-[var(--text-faint)]">{formatAttachmentSize(attachment.sizeBytes)}</span>
    </button>
  );
}

export function TicketAttachments({ attachments }: { attachments: Attachment[] }) {
  if (attachments.length === 0) return null;
  return (
    <div className="flex flex-wrap gap-2">
      {attachments.map((a) =>
        a.kind === "image" ? (
          <ImageAttachment key={a.id} attachment={a} />
        ) : (
          <FileAttachment key={a.id} attachment={a} />
        ),
      )}
    </div>
  );
}
