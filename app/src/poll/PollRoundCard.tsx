import { useEffect, useState } from "react";
import { BallotIcon, ClockIcon, Hint, cx, closesInText, formatNumber } from "@mavlet/ui";
import type { Ballot, PollRound } from "@mavlet/ui/contract";
import { choiceMeter } from "./ballot";
import { pollTexts as T } from "./texts";

const CLOSES_REFRESH_MS = 30_000;

/** The time left to vote, written again every 30 s; nothing once the round's closing time has passed. */
function useClosesIn(closesAt: string | undefined): string | null {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    if (!closesAt) return;
    const timer = setInterval(() => setNow(Date.now()), CLOSES_REFRESH_MS);
    return () => clearInterval(timer);
  }, [closesAt]);
  return closesInText(closesAt, now);
}

export function PollRoundCard({ round, ballot }: { round: PollRound; ballot: Ballot }) {
  const open = round.status === "open";
  const closesIn = useClosesIn(open ? round.closesAt : undefined);
  return (
    <section className="glass flex flex-col gap-4 rounded-[var(--radius-3xl)] p-5" data-round={round.id}>
      <header className="flex flex-wrap items-center gap-2">
        <span className="grid size-10 place-items-center rounded-[var(--radius-2xl)] bg-primary/20 text-primary">
          <BallotIcon />
        </span>
        <h2 className="text-lg font-bold">{round.title}</h2>
        <span
          className={cx(
            "rounded-full px-2.5 py-0.5 text-xs font-semibold",
            open ? "bg-success/15 text-success" : "bg-white/10 text-muted",
          )}
          data-round-status={round.status}
        >
          {open ? T.open : T.closed}
        </span>
        {closesIn && (
          <Hint label={T.closesTooltip(closesIn)}>
            <span
              tabIndex={0}
              className="inline-flex items-center gap-1 rounded-full bg-warning/15 px-2.5 py-0.5 text-xs font-semibold text-warning"
              data-closes-in=""
            >
              <ClockIcon className="size-3.5" />
              {closesIn}
            </span>
          </Hint>
        )}
      </header>
      <p className="text-sm text-muted" data-round-counts="">
        {[
          T.entries(formatNumber(round.entryCount)),
          T.votes(formatNumber(round.voteCount)),
          T.voters(formatNumber(round.voterCount)),
        ].join(" · ")}
      </p>
      {round.description && (
        <p className="text-sm leading-7" dir="auto">
          {round.description}
        </p>
      )}
      <ChoiceMeter ballot={ballot} open={open} />
    </section>
  );
}

function ChoiceMeter({ ballot, open }: { ballot: Ballot; open: boolean }) {
  const meter = choiceMeter(ballot, open);
  return (
    <div className="glass-inset flex flex-col gap-2 rounded-[var(--radius-2xl)] p-4" data-meter="">
      <div className="flex items-center justify-between text-sm">
        <span className="font-semibold">{T.myChoices}</span>
        <span className="font-bold" data-meter-used="">
          {T.usedOf(formatNumber(ballot.used), formatNumber(ballot.votes))}
        </span>
      </div>
      <div
        className="h-2 overflow-hidden rounded-full bg-white/10"
        role="progressbar"
        aria-valuemin={0}
        aria-valuemax={100}
        aria-valuenow={meter.percent}
        aria-label={T.myChoices}
      >
        <div
          className={cx(
            "h-full rounded-full transition-[width] duration-500",
            meter.spent ? "bg-warning" : "bg-gradient-to-l from-[var(--grad-from)] to-success",
          )}
          style={{ width: `${meter.percent}%` }}
        />
      </div>
      <p className="text-sm leading-7" data-meter-text="">
        {meter.text}
      </p>
      <p className="text-xs leading-6 text-faint">{meter.rule}</p>
    </div>
  );
}
