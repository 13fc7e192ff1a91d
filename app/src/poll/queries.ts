import { useCallback, useState } from "react";
import { keepPreviousData, useInfiniteQuery, useQuery, useQueryClient } from "@tanstack/react-query";
import { toast } from "@mavlet/ui";
import { persianFailureMessage } from "../core/errors";
import { useAuthStore } from "../session/authStore";
import { nextPageAfter } from "../store/queries";
import { pollApi } from "./api";
import { applyChoice, withBallot, type PollSort, type PollView } from "./ballot";
import { pollTexts as T } from "./texts";

export interface PollViewParams {
  /** "" asks for the service's current round. */
  roundId: string;
  query: string;
  mine: boolean;
  top: boolean;
  sort: PollSort;
  seed: string;
}

export const pollKeys = {
  views: ["poll", "view"] as const,
  view: (p: PollViewParams) => ["poll", "view", p.roundId, p.query, p.mine, p.top, p.sort, p.seed] as const,
  rounds: ["poll", "rounds"] as const,
  announce: (roundId: string) => ["poll", "announce", roundId] as const,
};

const useSignedIn = () => useAuthStore((s) => s.user !== null);

/** A round's titles page by page; the previous view stays on screen while a new filter loads. */
export const usePollView = (params: PollViewParams) => {
  const signedIn = useSignedIn();
  return useInfiniteQuery({
    queryKey: pollKeys.view(params),
    queryFn: ({ pageParam }) => pollApi.getPoll({ ...params, page: pageParam }),
    initialPageParam: 1,
    getNextPageParam: (last, _all, asked) => nextPageAfter(asked, last.pageSize, last.total),
    enabled: signedIn,
    staleTime: 20_000,
    placeholderData: keepPreviousData,
  });
};

export const usePollRounds = () => {
  const signedIn = useSignedIn();
  return useQuery({
    queryKey: pollKeys.rounds,
    queryFn: () => pollApi.getPollRounds(),
    enabled: signedIn,
    staleTime: 5 * 60_000,
  });
};

/** The best-voted titles of the open round, whose covers the invitation shows. */
export const usePollAnnounce = (roundId: string | null) =>
  useQuery({
    queryKey: pollKeys.announce(roundId ?? ""),
    queryFn: () => pollApi.getPoll({ top: true, sort: "name" }),
    enabled: roundId !== null,
    staleTime: 10 * 60_000,
  });

/**
 * Votes and retractions, shown at once in every cached view of the poll and put back as they were
 * when the service refuses; afterwards every view is fetched again for the service's own counts.
 */
export function usePollChoice() {
  const client = useQueryClient();
  const [pending, setPending] = useState<ReadonlySet<string>>(() => new Set());

  const choose = useCallback(
    async (titleId: string, cast: boolean) => {
      setPending((set) => new Set(set).add(titleId));
      await client.cancelQueries({ queryKey: pollKeys.views });
      const saved = client.getQueriesData<PollView>({ queryKey: pollKeys.views });
      for (const [key, view] of saved) {
        if (view) client.setQueryData<PollView>(key, applyChoice(view, titleId, cast));
      }
      try {
        const result = cast ? await pollApi.castPollVote(titleId) : await pollApi.retractPollVote(titleId);
        for (const [key] of saved) {
          client.setQueryData<PollView>(key, (view) => (view ? withBallot(view, result.ballot) : view));
        }
      } catch (error) {
        for (const [key, view] of saved) client.setQueryData(key, view);
        toast.error(persianFailureMessage(error, cast ? T.voteFailed : T.retractFailed));
      } finally {
        setPending((set) => {
          const next = new Set(set);
          next.delete(titleId);
          return next;
        });
        void client.invalidateQueries({ queryKey: pollKeys.views });
      }
    },
    [client],
  );

  return { choose, pending };
}
