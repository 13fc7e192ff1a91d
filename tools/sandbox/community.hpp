#pragma once
// Community: comments and replies with ratings and spoiler marks (/catalog/{productId}/comments,
// /comments/{commentId}/replies, /comments/{commentId}), favourites (/favorites,
// /favorites/{productId}) and product FAQs (/catalog/{productId}/faqs). The polls are in poll.hpp.
//
// Rules the real service keeps and this one too: only owners of a product may rate it, once,
// and only in a top-level comment; a reply to a reply joins the same thread; only the author
// deletes a comment.

#include "router.hpp"
#include "state.hpp"

namespace mavlet::sandbox {

inline constexpr long long kMaxCommentPageSize = 50;
inline constexpr std::size_t kMaxCommentLength = 2000;

void add_community_routes(Router& router, State& state);

}  // namespace mavlet::sandbox
