import { useEffect, useRef, useState } from "react";
import { Link } from "react-router";
import { BellIcon, cx } from "@mavlet/ui";
import { useAnnouncementLists, useAnnouncements } from "./queries";
import { announcementPath, badgeText, unreadCount } from "./readLists";
import { announcementTexts as T } from "./texts";

const IN_PANEL = 3;

/** The top bar's bell: how many announcements are unread, and the newest few in a panel. */
export function AnnouncementsBell() {
  // A failed fetch shows nothing unread rather than an error in the top bar.
  const items = useAnnouncements().data ?? [];
  const { read } = useAnnouncementLists();
  const [open, setOpen] = useState(false);
  const root = useRef<HTMLDivElement>(null);
  const unread = unreadCount(items, read);

  useEffect(() => {
    if (!open) return;
    const onPointer = (event: PointerEvent) => {
      if (!root.current?.contains(event.target as Node)) setOpen(false);
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") setOpen(false);
    };
    document.addEventListener("pointerdown", onPointer);
    document.addEventListener("keydown", onKey);
    return () => {
      document.removeEventListener("pointerdown", onPointer);
      document.removeEventListener("keydown", onKey);
    };
  }, [open]);

  const close = () => setOpen(false);
  return (
    <div ref={root} className="relative">
      <button
        type="button"
        aria-label={unread > 0 ? T.bellUnread(badgeText(unread)) : T.bell}
        aria-expanded={open}
        onClick={() => setOpen((o) => !o)}
        className="app-no-drag relative grid size-10 place-items-center rounded-full text-[var(--text-muted)] hover:bg-white/5 hover:text-[var(--text)]"
      >
        <BellIcon />
        {unread > 0 && (
          <span
            className="absolute -end-0.5 -top-0.5 grid min-w-5 place-items-center rounded-full bg-[var(--coral)] px-1 text-[0.65rem] font-bold text-white"
            data-bell-badge=""
          >
            {badgeText(unread)}
          </span>
        )}
      </button>
      {open && (
        <div
          className="glass app-no-drag absolute end-0 top-12 z-40 flex w-80 flex-col gap-1 rounded-[var(--radius-2xl)] p-3 shadow-[var(--elev-cinematic)]"
          data-bell-panel=""
        >
          <h2 className="px-2 pb-1 text-sm font-bold">{T.list}</h2>
          {items.length === 0 ? (
            <p className="px-2 py-3 text-sm text-[var(--text-muted)]">{T.noneInPanel}</p>
          ) : (
            items.slice(0, IN_PANEL).map((a) => {
              const isUnread = !read.includes(a.id);
              return (
                <Link
                  key={a.id}
                  to={announcementPath(a.id)}
                  onClick={close}
                  className={cx(
                    "flex items-center gap-2 rounded-[var(--radius-control)] px-2 py-2 text-sm hover:bg-white/5",
                    isUnread && "font-bold",
                  )}
                  data-unread={isUnread ? "" : undefined}
                >
                  {isUnread && (
                    <span aria-hidden="true" className="size-2 shrink-0 rounded-full bg-[var(--accent)]" />
                  )}
                  <bdi className="truncate">{a.title}</bdi>
                </Link>
              );
            })
          )}
          <Link
            to="/announcements"
            onClick={close}
            className="mt-1 rounded-[var(--radius-control)] px-2 py-2 text-center text-sm text-[var(--primary)] hover:bg-white/5"
          >
            {T.showAll}
          </Link>
        </div>
      )}
    </div>
  );
}
