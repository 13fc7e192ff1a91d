import { useState } from "react";
import { Link, useLocation } from "react-router";
import { AnimatePresence, m } from "motion/react";
import { ArrowRightIcon, HeadsetIcon, cx } from "@mavlet/ui";
import { AnnouncementsBell } from "../announcements/AnnouncementsBell";
import { CartDrawer } from "../cart/CartDrawer";
import { useAuthStore } from "../session/authStore";
import { QuickSearch } from "../store/QuickSearch";
import { useSupportUnread } from "../support/queries";
import { UpdateChip } from "../update/UpdateChip";
import { useWallet } from "../wallet/queries";
import { TopUpDialog } from "../wallet/TopUpDialog";
import { titleParts, usePageHeaderStore } from "./pageHeader";
import { frameTexts } from "./texts";
import { WalletChip } from "./WalletChip";

/** The page's title on one line, its name cut at its own end in its own direction. */
function HeaderTitle({ title }: { title: string }) {
  const { lead, name } = titleParts(title);
  return (
    <span className="flex min-w-0 items-baseline font-bold" data-page-title="">
      {lead && <span className="shrink-0 whitespace-pre">{lead}</span>}
      <bdi dir={lead ? "ltr" : "auto"} className="min-w-0 truncate">
        {name}
      </bdi>
    </span>
  );
}

export function TopBar({ scrolled }: { scrolled: boolean }) {
  const { pathname } = useLocation();
  const user = useAuthStore((s) => s.user);
  const header = usePageHeaderStore((s) => s.header);
  const wallet = useWallet(user !== null);
  const unread = useSupportUnread();
  const [topUp, setTopUp] = useState(false);
  const hasUnread = (unread.data?.tickets ?? 0) > 0;

  return (
    <header
      className={cx(
        "app-drag relative z-20 flex h-[var(--app-chrome-h)] shrink-0 items-center gap-4 px-[var(--page-gutter)] transition-shadow",
        scrolled && "shadow-[0_10px_30px_-12px_#000000cc]",
      )}
      data-scrolled={scrolled ? "" : undefined}
    >
      {pathname !== "/store/search" && <QuickSearch />}
      <AnimatePresence mode="wait">
        {header && scrolled && (
          <m.div
            key={header.title}
            className="hidden min-w-0 items-center gap-2 lg:flex"
            initial={{ opacity: 0, y: -8 }}
            animate={{ opacity: 1, y: 0 }}
            exit={{ opacity: 0, y: -8 }}
            transition={{ duration: 0.2 }}
            data-page-header=""
          >
            <Link
              to={header.to}
              aria-label={frameTexts.back}
              className="app-no-drag rounded-full p-1.5 hover:bg-white/5"
            >
              <ArrowRightIcon className="size-5" />
            </Link>
            <HeaderTitle title={header.title} />
          </m.div>
        )}
      </AnimatePresence>
      {/* The controls keep their size and their one line; the search and the title give way. */}
      <div className="ms-auto flex shrink-0 items-center gap-2 whitespace-nowrap">
        {user && <WalletChip balance={wallet.data?.balance.amount ?? 0} onTopUp={() => setTopUp(true)} />}
        <UpdateChip />
        <span className="glass-inset hidden rounded-full px-3 py-1 text-xs text-[var(--warning)] xl:inline">
          {frameTexts.testBuild}
        </span>
        <CartDrawer />
        <Link
          to="/support"
          aria-label={hasUnread ? frameTexts.supportUnread : frameTexts.support}
          className="app-no-drag relative grid size-10 place-items-center rounded-full text-[var(--text-muted)] hover:bg-white/5 hover:text-[var(--text)]"
        >
          <HeadsetIcon />
          {hasUnread && (
            <span className="absolute end-2 top-2 size-2 rounded-full bg-[var(--coral)]" data-dot="" />
          )}
        </Link>
        <AnnouncementsBell />
      </div>
      <TopUpDialog open={topUp} onClose={() => setTopUp(false)} />
    </header>
  );
}
