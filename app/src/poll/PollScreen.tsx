import { useEffect, useRef, useState } from "react";
import { Link } from "react-router";
import {
  BallotIcon,
  Button,
  EmptyState,
  LockIcon,
  SearchIcon,
  Skeleton,
  Spinner,
  WarningIcon,
  cx,
  formatNumber,
  useDebouncedValue,
  useScrollContainer,
} from "@mavlet/ui";
import type { PollPage } from "@mavlet/ui/contract";
import { pollSeed, type PollSort } from "./ballot";
import { PollFilterBar } from "./PollFilterBar";
import { PollRoundCard } from "./PollRoundCard";
import { PollTitleCard } from "./PollTitleCard";
import { usePollChoice, usePollRounds, usePollView } from "./queries";
import { pollTexts as T } from "./texts";

const SEARCH_SETTLE_MS = 250;
const EAGER_IMAGES = 12;

export function PollScreen() {
  const [term, setTerm] = useState("");
  const [mine, setMine] = useState(false);
  const [top, setTop] = useState(false);
  const [roundId, setRoundId] = useState("");
  const [sort, setSort] = useState<PollSort>("random");
  // One seed per visit: the screen is mounted anew for every visit of /poll.
  const [seed] = useState(pollSeed);
  const query = useDebouncedValue(term.trim(), SEARCH_SETTLE_MS);
  const view = usePollView({ roundId, query, mine, top, sort, seed });
  const rounds = usePollRounds();
  const { choose, pending } = usePollChoice();

  const first: PollPage | undefined = view.data?.pages[0];
  const items = view.data?.pages.flatMap((p) => p.items) ?? [];

  let body;
  if (view.isPending) {
    body = (
      <div className="grid grid-cols-[repeat(auto-fill,minmax(10rem,1fr))] gap-4">
        {Array.from({ length: 12 }, (_, i) => (
          <Skeleton key={i} className="aspect-[2/3] rounded-[var(--radius-3xl)]" />
        ))}
      </div>
    );
  } else if (!first) {
    body = <EmptyState icon={<WarningIcon />} title={T.fetchFailedTitle} description={T.fetchFailedText} />;
  } else if (!first.round) {
    body = (
      <EmptyState
        icon={<BallotIcon />}
        title={T.noRoundTitle}
        description={T.noRoundText}
        action={
          <Button asChild variant="secondary">
            <Link to="/support/new?topic=request">{T.requestLocalisation}</Link>
          </Button>
        }
      />
    );
  } else {
    const round = first.round;
    const ballot = first.ballot;
    const open = round.status === "open";
    const voteShown = open && ballot.canVote;
    const spent = ballot.remaining <= 0;
    const roundList = rounds.data?.items ?? [];
    body = (
      <>
        <PollRoundCard round={round} ballot={ballot} />
        <PollFilterBar
          term={term}
          onTerm={setTerm}
          busy={term.trim() !== query || (view.isFetching && !view.isFetchingNextPage)}
          open={open}
          mine={mine}
          onMine={setMine}
          topSize={first.topSize}
          top={top}
          onTop={setTop}
          sort={sort}
          onSort={setSort}
          total={first.total}
        />
        {!ballot.eligible && (
          <section
            className="glass flex flex-wrap items-center gap-4 rounded-[var(--radius-3xl)] p-5"
            data-not-eligible=""
          >
            <LockIcon className="size-6 text-warning" />
            <div className="min-w-0 flex-1">
              <h2 className="font-bold">{T.notEligibleTitle}</h2>
              <p className="mt-1 text-sm leading-7 text-muted">
                {T.notEligibleText(formatNumber(ballot.base), formatNumber(ballot.step))}
              </p>
            </div>
            <Button asChild>
              <Link to="/store">{T.toStore}</Link>
            </Button>
          </section>
        )}
        {items.length === 0 ? (
          <EmptyList open={open} mine={mine} top={top} />
        ) : (
          <div className="grid grid-cols-[repeat(auto-fill,minmax(10rem,1fr))] gap-4" data-poll-grid="">
            {items.map((title, index) => (
              <PollTitleCard
                key={title.id}
                title={title}
                eager={index < EAGER_IMAGES}
                vote={{
                  shown: voteShown,
                  spent,
                  pending: pending.has(title.id),
                  onChoose: (cast) => void choose(title.id, cast),
                }}
              />
            ))}
          </div>
        )}
        {view.hasNextPage && (
          <MoreButton
            loading={view.isFetchingNextPage}
            // The button and its nearness may both ask at once: one request serves both.
            onMore={() => void view.fetchNextPage({ cancelRefetch: false })}
          />
        )}
        {roundList.length > 1 && (
          <section className="flex flex-col gap-3" data-poll-rounds="">
            <h2 className="font-bold">{T.rounds}</h2>
            <div className="flex flex-wrap gap-2">
              {roundList.map((r) => (
                <button
                  key={r.id}
                  type="button"
                  aria-pressed={r.id === round.id}
                  onClick={() => setRoundId(r.id)}
                  className={cx(
                    "rounded-full border px-4 py-1.5 text-sm transition-colors",
                    r.id === round.id
                      ? "border-primary bg-primary/20 text-text"
                      : "glass-inset text-muted hover:text-text",
                  )}
                >
                  {r.title}
                </button>
              ))}
            </div>
          </section>
        )}
      </>
    );
  }

  return (
    <section className="flex flex-col gap-6 px-[var(--page-gutter)] py-8" data-screen="PollScreen">
      <header>
        <h1 className="text-2xl font-extrabold">{T.title}</h1>
        <p className="mt-2 max-w-3xl text-sm leading-7 text-muted">{T.intro}</p>
      </header>
      {body}
    </section>
  );
}

function EmptyList({ open, mine, top }: { open: boolean; mine: boolean; top: boolean }) {
  if (!open)
    return <EmptyState icon={<BallotIcon />} title={T.emptyClosedTitle} description={T.emptyClosedText} />;
  if (mine)
    return <EmptyState icon={<BallotIcon />} title={T.emptyMineTitle} description={T.emptyMineText} />;
  return (
    <EmptyState
      icon={<SearchIcon />}
      title={T.emptyTitle}
      description={top ? T.emptyTopText : T.emptySearchText}
    />
  );
}

/** The next page on a click, or by itself once the button comes within 400 px of the visible area. */
function MoreButton({ loading, onMore }: { loading: boolean; onMore: () => void }) {
  const ref = useRef<HTMLButtonElement>(null);
  const scroller = useScrollContainer();
  const more = useRef(onMore);
  useEffect(() => {
    more.current = onMore;
  });
  // Observed anew after every load: a page that leaves the button within reach asks for the next.
  useEffect(() => {
    const el = ref.current;
    if (loading || !el || typeof IntersectionObserver === "undefined") return;
    const observer = new IntersectionObserver(
      (entries) => {
        if (entries.some((e) => e.isIntersecting)) more.current();
      },
      { root: scroller?.current ?? null, rootMargin: "400px 0px" },
    );
    observer.observe(el);
    return () => observer.disconnect();
  }, [scroller, loading]);
  return (
    <div className="flex justify-center">
      <Button ref={ref} variant="secondary" onClick={onMore} disabled={loading}>
        {loading ? (
          <>
            <Spinner className="size-4" />
            {T.loadingMore}
          </>
        ) : (
          T.more
        )}
      </Button>
    </div>
  );
}
