#pragma once
// Community commands: comments and replies with ratings and spoiler marks, localisation polls and
// votes, favourites and product FAQs. Each is one bearer request whose reply data goes to the
// interface unchanged; the service alone decides who may vote, rate or comment.

#include "lib/command.hpp"

namespace mavlet {

CommandReply api_get_comments(CommandCall& call);
CommandReply api_get_comment_replies(CommandCall& call);
CommandReply api_add_comment(CommandCall& call);
CommandReply api_delete_comment(CommandCall& call);

CommandReply api_get_poll(CommandCall& call);
CommandReply api_get_poll_rounds(CommandCall& call);
CommandReply api_cast_poll_vote(CommandCall& call);
CommandReply api_retract_poll_vote(CommandCall& call);

CommandReply api_get_favorites(CommandCall& call);
CommandReply api_set_favorite(CommandCall& call);
CommandReply api_get_product_faqs(CommandCall& call);

}  // namespace mavlet
