#pragma once
// The localisation polls: /poll (one page of a round's titles with the user's filters and order),
// /poll/rounds, /poll/votes and /poll/votes/{titleId}.
//
// Rules the real service keeps and this one too: a user who has bought at least one paid
// localisation may choose; the first purchase gives a base of two choices and each further one
// one more, without a ceiling; choices are cast and taken back only in the open round, one per
// title. A closed round lists only the user's own choices of that round.

#include "router.hpp"
#include "state.hpp"

namespace mavlet::sandbox {

inline constexpr long long kPollBaseVotes = 2;
inline constexpr long long kPollVoteStep = 1;
inline constexpr long long kPollTopSize = 50;
// Enough titles for three pages of 24, and more than the top list holds.
inline constexpr int kPollTitleCount = 60;

void add_poll_routes(Router& router, State& state);

}  // namespace mavlet::sandbox
