import { PollPage, PollRoundList, VoteResult } from "@mavlet/ui/contract";
import { command } from "../core/command";

export interface PollOptions {
  roundId?: string | null;
  query?: string | null;
  mine?: boolean | null;
  top?: boolean | null;
  sort?: string | null;
  seed?: string | null;
  page?: number | null;
}

export const pollApi = {
  // Every key is always sent; a missing option travels as its default.
  getPoll: command("api_get_poll", PollPage, (options: PollOptions = {}) => ({
    roundId: options.roundId ?? "",
    query: options.query ?? "",
    mine: options.mine ?? false,
    top: options.top ?? false,
    sort: options.sort ?? "",
    seed: options.seed ?? "",
    page: options.page ?? 1,
  })),
  getPollRounds: command("api_get_poll_rounds", PollRoundList),
  castPollVote: command("api_cast_poll_vote", VoteResult, (titleId: string) => ({ titleId })),
  retractPollVote: command("api_retract_poll_vote", VoteResult, (titleId: string) => ({ titleId })),
};
