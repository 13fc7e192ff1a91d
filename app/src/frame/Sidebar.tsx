import { useLayoutEffect, useRef, useState, type RefObject } from "react";
import { Link, useLocation } from "react-router";
import { animateSingleValue, m, useMotionValue } from "motion/react";
import { LogoutIcon, cx, toast, useMagnet } from "@mavlet/ui";
import { useAuthStore } from "../session/authStore";
import { useSupportUnread } from "../support/queries";
import { SUPPORT_PATH } from "../support/routes";
import type { NavEntry } from "./areaRoute";
import { isNavActive } from "./nav";
import { moreEntries, navEntries } from "./routes";
import { frameTexts } from "./texts";

const MARK_SPRING = { type: "spring", stiffness: 380, damping: 32 } as const;

/**
 * The marks of the active item: a glow, a glass pill, an edge bar and a dot. They live in the
 * active link, so they always sit where it is; when another item becomes active they start at the
 * offset of the item that had them and glide over to it. The links are all in one column, so the
 * glide is a vertical move, which needs no layout measuring of the library's.
 */
function ActiveMarks({ lastTop }: { lastTop: RefObject<number | null> }) {
  const ref = useRef<HTMLSpanElement>(null);
  // Where the marks were when this item took them over (read once, before this item records itself).
  const [from] = useState(() => lastTop.current);
  const y = useMotionValue(0);
  useLayoutEffect(() => {
    const link = ref.current?.parentElement;
    if (!link) return;
    lastTop.current = link.offsetTop;
    if (from === null || from === link.offsetTop) return;
    y.set(from - link.offsetTop);
    const glide = animateSingleValue(y, 0, MARK_SPRING);
    return () => glide.stop();
  }, [from, lastTop, y]);
  return (
    <>
      <m.span
        ref={ref}
        style={{ y }}
        className="hidden-in-lite absolute inset-0 -z-10 rounded-[inherit] bg-[var(--primary)]/15 blur-md"
      />
      <m.span style={{ y }} className="glass absolute inset-0 -z-10 rounded-[inherit]" />
      <m.span style={{ y }} className="absolute inset-y-2 start-0 w-1 rounded-full bg-[var(--primary)]" />
      <m.span style={{ y }} className="absolute end-3 size-1.5 rounded-full bg-[var(--accent)]" />
    </>
  );
}

function NavItem({
  to,
  label,
  exact,
  Icon,
  dot,
  marksTop,
}: {
  to: string;
  label: string;
  exact: boolean;
  Icon: NavEntry["Icon"];
  dot: boolean;
  marksTop: RefObject<number | null>;
}) {
  const { pathname } = useLocation();
  const active = isNavActive(pathname, to, exact);
  const magnet = useMagnet(6);
  return (
    <Link
      to={to}
      aria-current={active ? "page" : undefined}
      className={cx(
        "relative flex h-11 items-center gap-3 rounded-[var(--radius-control)] px-3 text-sm transition-colors",
        active ? "text-[var(--text)]" : "text-[var(--text-muted)] hover:text-[var(--text)]",
      )}
      onPointerMove={magnet.onPointerMove}
      onPointerLeave={magnet.onPointerLeave}
    >
      {active && <ActiveMarks lastTop={marksTop} />}
      <m.span className="relative" style={{ x: magnet.x, y: magnet.y }}>
        <Icon className="size-5" />
        {dot && (
          <span className="absolute -end-0.5 -top-0.5 size-2 rounded-full bg-[var(--coral)]" data-dot="" />
        )}
      </m.span>
      <span>{label}</span>
    </Link>
  );
}

function MoreLink({ to, label }: { to: string; label: string }) {
  return (
    <Link
      to={to}
      className="flex h-9 items-center px-3 text-sm text-[var(--text-muted)] hover:text-[var(--text)]"
    >
      {label}
    </Link>
  );
}

export function Sidebar() {
  const user = useAuthStore((s) => s.user);
  const logout = useAuthStore((s) => s.logout);
  const unread = useSupportUnread();
  const hasUnread = (unread.data?.tickets ?? 0) > 0;
  const name = user?.displayName ?? "";
  // The offset of the link that holds the active marks, for the next item to glide them from.
  const marksTop = useRef<number | null>(null);

  return (
    <aside className="glass relative z-10 flex h-full w-[var(--app-rail-w)] shrink-0 flex-col gap-4 border-y-0 border-s-0 p-4">
      <div className="app-drag px-2 pt-2">
        <img
          src="/brand/mavlet-logo.svg"
          width={10079}
          height={3817}
          alt={frameTexts.logoAlt}
          draggable={false}
          className="h-auto w-36"
        />
      </div>
      {/* The menus scroll between the logo and the user box: at the window's smallest height the
          rail holds less than its items, and the sign-out button must stay in reach. */}
      <div className="-mx-4 flex min-h-0 flex-1 flex-col gap-4 overflow-y-auto overflow-x-hidden px-4">
        <nav className="flex flex-col gap-1" aria-label={frameTexts.menu}>
          <h2 className="px-3 pb-1 text-xs font-semibold text-[var(--text-faint)]">{frameTexts.menu}</h2>
          {navEntries.map((item) => (
            <NavItem
              key={item.to}
              to={item.to}
              label={item.label}
              exact={item.exact ?? false}
              Icon={item.Icon}
              dot={item.to === SUPPORT_PATH && hasUnread}
              marksTop={marksTop}
            />
          ))}
        </nav>
        <div className="flex flex-col">
          <h2 className="px-3 pb-1 text-xs font-semibold text-[var(--text-faint)]">{frameTexts.more}</h2>
          {moreEntries.map((item) => (
            <MoreLink key={item.to} to={item.to} label={item.label} />
          ))}
        </div>
      </div>
      <div className="glass-inset flex shrink-0 items-center gap-3 rounded-[var(--radius-2xl)] p-3">
        <span className="grid size-10 shrink-0 place-items-center rounded-full bg-gradient-to-br from-[var(--grad-from)] to-[var(--grad-to)] font-bold">
          {name ? Array.from(name)[0] : frameTexts.avatarFallback}
        </span>
        <div className="min-w-0 flex-1">
          <p className="truncate text-sm font-semibold" data-user-name="">
            {user ? name : frameTexts.guest}
          </p>
          <p className="text-xs text-[var(--text-faint)]">{frameTexts.account}</p>
        </div>
        <button
          type="button"
          aria-label={frameTexts.signOut}
          className="rounded-full p-2 text-[var(--text-muted)] hover:bg-white/5 hover:text-[var(--danger)]"
          onClick={() => {
            void logout();
            toast.info(frameTexts.signedOut);
          }}
        >
          <LogoutIcon className="size-5" />
        </button>
      </div>
    </aside>
  );
}
