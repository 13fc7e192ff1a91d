import { useCallback, useEffect, useState } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { m, useReducedMotion } from "motion/react";
import {
  Button,
  EmptyState,
  HeartIcon,
  Hint,
  HistoryIcon,
  PlusIcon,
  RefreshIcon,
  Skeleton,
  TiltCard,
  WalletIcon,
  WarningIcon,
  cx,
  formatDateTime,
  formatNumber,
  toPersianDigits,
  useCountUp,
} from "@mavlet/ui";
import type { WalletTransaction } from "@mavlet/ui/contract";
import { usePageHeaderStore } from "../frame/pageHeader";
import { useBalanceCheck } from "./balanceCheck";
import { DonateDialog } from "./DonateDialog";
import { useWallet, useWalletTransactions, walletKeys } from "./queries";
import { walletTexts as T } from "./texts";
import { TopUpDialog } from "./TopUpDialog";
import { TransactionDialog } from "./TransactionDialog";
import { WalletTransactionRow } from "./WalletTransactionRow";
import { BalanceTrend } from "./BalanceTrend";

type Filter = "all" | "credit" | "debit";
const FILTERS: Array<[Filter, string]> = [
  ["all", T.filterAll],
  ["credit", T.filterCredit],
  ["debit", T.filterDebit],
];

export function WalletScreen() {
  const client = useQueryClient();
  const setHeader = usePageHeaderStore((s) => s.set);
  const clearHeader = usePageHeaderStore((s) => s.clear);
  const [page, setPage] = useState(1);
  const [filter, setFilter] = useState<Filter>("all");
  const [topUp, setTopUp] = useState(false);
  const [donate, setDonate] = useState(false);
  const [selected, setSelected] = useState<WalletTransaction | null>(null);
  const wallet = useWallet();
  const history = useWalletTransactions(page);
  const refreshHistory = useCallback(
    () => client.invalidateQueries({ queryKey: walletKeys.transactions }, { throwOnError: true }),
    [client],
  );
  const recheck = useBalanceCheck(refreshHistory);

  useEffect(() => {
    setHeader({ to: "/", title: T.title });
    return clearHeader;
  }, [setHeader, clearHeader]);

  const balance = wallet.data?.balance.amount ?? 0;
  const items = history.data?.items ?? [];
  const pageSize = history.data?.pageSize ?? 20;
  const pages = Math.max(1, Math.ceil((history.data?.total ?? 0) / pageSize));
  const credits = items.filter((t) => t.type === "credit").reduce((sum, t) => sum + t.amount.amount, 0);
  const debits = items.filter((t) => t.type === "debit").reduce((sum, t) => sum + t.amount.amount, 0);
  const shown = filter === "all" ? items : items.filter((t) => t.type === filter);

  return (
    <section className="flex flex-col gap-6 px-[var(--page-gutter)] py-8" data-screen="WalletScreen">
      <h1 className="text-2xl font-extrabold">{T.title}</h1>

      <div className="grid gap-6 lg:grid-cols-5">
        <BalanceCard
          className="lg:col-span-3"
          balance={balance}
          checkedAt={wallet.dataUpdatedAt}
          recheck={recheck}
          onDonate={() => setDonate(true)}
          onTopUp={() => setTopUp(true)}
        />
        <section className="glass flex flex-col gap-3 rounded-[var(--radius-3xl)] p-5 lg:col-span-2">
          <header>
            <h2 className="font-bold">{T.trendTitle}</h2>
            <p className="text-xs text-muted">{T.trendSubtitle}</p>
          </header>
          <BalanceTrend loading={history.isPending} items={items} />
        </section>
      </div>

      <div className="grid gap-4 sm:grid-cols-3">
        <StatTile label={T.statCount} value={history.data?.total ?? 0} suffix={T.statCountSuffix} />
        <StatTile label={T.statCredit} value={credits} suffix={T.toman} tone="success" />
        <StatTile label={T.statDebit} value={debits} suffix={T.toman} tone="danger" />
      </div>

      <section className="glass flex flex-col gap-4 rounded-[var(--radius-3xl)] p-5" data-history="">
        <header className="flex flex-wrap items-center gap-3">
          <h2 className="flex items-center gap-2 font-bold">
            <HistoryIcon className="size-5 text-primary" />
            {T.historyTitle}
            {history.isFetching && !history.isPending && (
              <span className="size-2 animate-pulse rounded-full bg-accent" data-refetching="" />
            )}
          </h2>
          <div className="glass-inset ms-auto flex gap-1 rounded-full p-1" role="group">
            {FILTERS.map(([value, label]) => (
              <button
                key={value}
                type="button"
                aria-pressed={filter === value}
                onClick={() => setFilter(value)}
                className={cx(
                  "rounded-full px-3 py-1 text-xs font-semibold transition-colors",
                  filter === value
                    ? "bg-primary text-[var(--primary-foreground)]"
                    : "text-muted hover:text-text",
                )}
              >
                {label}
              </button>
            ))}
          </div>
        </header>
        <History
          loading={history.isPending}
          failed={history.isError}
          filter={filter}
          items={shown}
          onOpen={setSelected}
        />
        {!history.isPending && !history.isError && pages > 1 && (
          <nav className="flex items-center justify-between gap-3 border-t pt-4" data-paging="">
            <Button
              variant="secondary"
              size="sm"
              disabled={page <= 1 || history.isFetching}
              onClick={() => setPage((p) => Math.max(1, p - 1))}
            >
              {T.newer}
            </Button>
            <span className="text-sm text-muted">
              {T.pageOf(toPersianDigits(page), toPersianDigits(pages))}
            </span>
            <Button
              variant="secondary"
              size="sm"
              disabled={page >= pages || history.isFetching}
              onClick={() => setPage((p) => Math.min(pages, p + 1))}
            >
              {T.older}
            </Button>
          </nav>
        )}
      </section>

      <TopUpDialog open={topUp} onClose={() => setTopUp(false)} />
      <DonateDialog open={donate} onClose={() => setDonate(false)} balance={balance} />
      <TransactionDialog txn={selected} onClose={() => setSelected(null)} />
    </section>
  );
}

function BalanceCard({
  className,
  balance,
  checkedAt,
  recheck,
  onDonate,
  onTopUp,
}: {
  className?: string;
  balance: number;
  checkedAt: number;
  recheck: ReturnType<typeof useBalanceCheck>;
  onDonate: () => void;
  onTopUp: () => void;
}) {
  const reduced = useReducedMotion() ?? false;
  const shown = useCountUp(balance, 1.2);
  return (
    <TiltCard max={7} className={cx("rounded-[var(--radius-3xl)]", className)}>
      <div
        className="glass relative isolate flex h-full flex-col gap-5 overflow-hidden rounded-[var(--radius-3xl)] p-6"
        data-balance-card=""
      >
        {!reduced && <BalanceDecoration />}
        <header className="flex items-start gap-3">
          <span className="grid size-12 place-items-center rounded-[var(--radius-2xl)] bg-gradient-to-br from-[var(--grad-from)] to-[var(--grad-to)] text-white">
            <WalletIcon className="size-6" />
          </span>
          <div className="min-w-0 flex-1">
            <h2 className="font-bold">{T.cardTitle}</h2>
            <p className="text-xs text-muted">{T.cardSubtitle}</p>
          </div>
          <span className="rounded-full bg-success/15 px-2.5 py-0.5 text-xs font-semibold text-success">
            {T.active}
          </span>
        </header>
        <div>
          <p className="text-sm text-muted">{T.currentBalance}</p>
          <p className="mt-1 text-4xl font-black" data-balance="">
            {formatNumber(shown)} <span className="text-base font-medium text-muted">{T.toman}</span>
          </p>
          <p className="mt-2 text-xs text-faint">
            {T.lastCheck}:{" "}
            <span data-last-check="">{checkedAt > 0 ? formatDateTime(checkedAt) : T.unknown}</span>
          </p>
        </div>
        <div className="mt-auto flex flex-wrap gap-2">
          <CheckButton recheck={recheck} />
          <Button variant="secondary" onClick={onDonate}>
            <HeartIcon className="size-4 text-coral" />
            {T.donate}
          </Button>
          <Button onClick={onTopUp}>
            <PlusIcon className="size-4" />
            {T.topUp}
          </Button>
        </div>
      </div>
    </TiltCard>
  );
}

/** The re-check; while it cools down it says when the balance was last checked. */
function CheckButton({ recheck }: { recheck: ReturnType<typeof useBalanceCheck> }) {
  const button = (
    <Button
      variant="secondary"
      disabled={recheck.cooling}
      loading={recheck.checking}
      onClick={() => void recheck.check()}
    >
      <RefreshIcon className="size-4" />
      {recheck.cooling ? T.checkCooling(toPersianDigits(recheck.secondsLeft)) : T.check}
    </Button>
  );
  if (!recheck.cooling) return button;
  // A disabled button takes no pointer: the hint hangs on a focusable wrapper.
  return (
    <Hint label={T.checkedJustNow}>
      <span tabIndex={0} className="inline-flex rounded-[var(--radius-control)]">
        {button}
      </span>
    </Hint>
  );
}

const DOTS = [
  { left: "12%", top: "22%", delay: 0 },
  { left: "30%", top: "70%", delay: 0.8 },
  { left: "48%", top: "35%", delay: 1.6 },
  { left: "64%", top: "78%", delay: 0.4 },
  { left: "78%", top: "18%", delay: 1.2 },
  { left: "90%", top: "55%", delay: 2 },
];

/** A rotating glow, a sweeping sheen and floating dots; left out under reduced motion. */
function BalanceDecoration() {
  return (
    <div className="pointer-events-none absolute inset-0 -z-10 overflow-hidden" aria-hidden="true">
      <m.div
        className="absolute -inset-1/2 bg-[conic-gradient(from_0deg,transparent,var(--primary),transparent_40%,var(--coral),transparent_70%)] opacity-20 blur-3xl"
        animate={{ rotate: 360 }}
        transition={{ duration: 18, repeat: Infinity, ease: "linear" }}
      />
      <m.div
        className="absolute inset-y-0 w-1/3 bg-gradient-to-l from-transparent via-white/10 to-transparent"
        initial={{ x: "-150%" }}
        animate={{ x: "350%" }}
        transition={{ duration: 3.5, repeat: Infinity, repeatDelay: 4, ease: "easeInOut" }}
      />
      {DOTS.map((dot, i) => (
        <m.span
          key={i}
          className="absolute size-1.5 rounded-full bg-white/40"
          style={{ left: dot.left, top: dot.top }}
          animate={{ y: [0, -10, 0], opacity: [0.3, 0.8, 0.3] }}
          transition={{ duration: 4, repeat: Infinity, delay: dot.delay, ease: "easeInOut" }}
        />
      ))}
    </div>
  );
}

function StatTile({
  label,
  value,
  suffix,
  tone,
}: {
  label: string;
  value: number;
  suffix: string;
  tone?: "success" | "danger";
}) {
  const shown = useCountUp(value, 1);
  return (
    <div className="glass rounded-[var(--radius-3xl)] p-4" data-stat={label}>
      <p className="text-xs text-muted">{label}</p>
      <p
        className={cx(
          "mt-1 text-xl font-extrabold",
          tone === "success" && "text-success",
          tone === "danger" && "text-danger",
        )}
      >
        {formatNumber(shown)} <span className="text-xs font-normal text-muted">{suffix}</span>
      </p>
    </div>
  );
}

function History({
  loading,
  failed,
  filter,
  items,
  onOpen,
}: {
  loading: boolean;
  failed: boolean;
  filter: Filter;
  items: WalletTransaction[];
  onOpen: (txn: WalletTransaction) => void;
}) {
  if (loading) {
    return (
      <div className="flex flex-col gap-2">
        {Array.from({ length: 6 }, (_, i) => (
          <Skeleton key={i} className="h-16" />
        ))}
      </div>
    );
  }
  if (failed) {
    return (
      <EmptyState icon={<WarningIcon />} title={T.historyFailedTitle} description={T.historyFailedText} />
    );
  }
  if (items.length === 0) {
    return filter === "all" ? (
      <EmptyState icon={<WalletIcon />} title={T.historyEmptyTitle} description={T.historyEmptyText} />
    ) : (
      <EmptyState icon={<HistoryIcon />} title={T.historyFilteredTitle} description={T.historyFilteredText} />
    );
  }
  return (
    <ul className="flex flex-col gap-2">
      {items.map((txn, index) => (
        <WalletTransactionRow key={txn.id} txn={txn} index={index} onOpen={onOpen} />
      ))}
    </ul>
  );
}
