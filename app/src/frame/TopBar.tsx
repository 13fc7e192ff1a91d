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
import { usePageHeaderStore } from "./pageHeader";
import { frameTexts } from "./texts";
import { WalletChip } from "./WalletChip";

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
            <bdi className="truncate font-bold">{header.title}</bdi>
          </m.div>
        )}
      </AnimatePresence>
      <div className="ms-auto flex items-center gap-2">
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
