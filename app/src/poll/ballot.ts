import type { InfiniteData } from "@tanstack/react-query";
import { formatNumber } from "@mavlet/ui";
import type { Ballot, PollPage } from "@mavlet/ui/contract";
import { pollTexts as T } from "./texts";

/** The pages of one poll view as the query cache keeps them. */
export type PollView = InfiniteData<PollPage, number>;

export const SORTS = ["random", "name", "year"] as const;
export type PollSort = (typeof SORTS)[number];

export const asSort = (value: string): PollSort =>
  (SORTS as readonly string[]).includes(value) ? (value as PollSort) : "random";

/**
 * The seed of one visit's random order: sent with every page, so paging and filtering keep the
 * order, while the next visit gets a new one.
 */
export function pollSeed(): string {
  const bytes = crypto.getRandomValues(new Uint8Array(8));
  return Array.from(bytes, (b) => b.toString(16).padStart(2, "0")).join("");
}

/** A hue that stays the same for a title wherever it is shown. */
export function titleColour(id: string): string {
  let h = 0;
  for (let i = 0; i < id.length; i++) h = (h * 31 + id.charCodeAt(i)) % 360;
  return `oklch(0.55 0.13 ${h})`;
}

export interface Meter {
  percent: number;
  spent: boolean;
  text: string;
  rule: string;
}

export function choiceMeter(ballot: Ballot, open: boolean): Meter {
  const percent = ballot.votes > 0 ? Math.min(100, Math.round((ballot.used / ballot.votes) * 100)) : 0;
  const spent = ballot.remaining <= 0;
  const text = !open
    ? T.meterClosed
    : spent
      ? T.meterSpent
      : T.meterRemaining(formatNumber(ballot.remaining));
  return { percent, spent, text, rule: T.meterRule(formatNumber(ballot.base), formatNumber(ballot.step)) };
}

/**
 * The view as it will be once a vote (cast) or a retraction of `titleId` is through: the ballot
 * counts one more or one fewer choice, never below zero, and the title is marked. A view that
 * already shows the outcome is returned unchanged.
 */
export function applyChoice(view: PollView, titleId: string, cast: boolean): PollView {
  const first = view.pages[0];
  if (!first || first.myVotes.includes(titleId) === cast) return view;
  return {
    ...view,
    pages: view.pages.map((page) => {
      const used = Math.max(0, page.ballot.used + (cast ? 1 : -1));
      return {
        ...page,
        ballot: { ...page.ballot, used, remaining: Math.max(0, page.ballot.votes - used) },
        myVotes: cast ? [...page.myVotes, titleId] : page.myVotes.filter((id) => id !== titleId),
        items: page.items.map((item) => (item.id === titleId ? { ...item, votedByMe: cast } : item)),
      };
    }),
  };
}

/** The service's ballot after a vote, in every page of a view. */
export const withBallot = (view: PollView, ballot: Ballot): PollView => ({
  ...view,
  pages: view.pages.map((page) => ({ ...page, ballot })),
});

/** `count` of the items in random order: a partial Fisher–Yates shuffle of a copy. */
export function pickRandom<T>(items: readonly T[], count: number, random: () => number = Math.random): T[] {
  const pool = [...items];
  const n = Math.min(count, pool.length);
  for (let i = 0; i < n; i++) {
    const j = i + Math.floor(random() * (pool.length - i));
    [pool[i], pool[j]] = [pool[j]!, pool[i]!];
  }
  return pool.slice(0, n);
}
