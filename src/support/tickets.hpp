#pragma once
// Support ticket commands: topics, unread count, the ticket list and one ticket's conversation, new
// tickets and replies, and the read, solve and reopen actions. The service decides every state
// change; the core forwards what the interface collected and answers with the reply data.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "lib/command.hpp"
#include "lib/json.hpp"

namespace mavlet {

// The "args" of api_create_ticket. `diagnostics` is whatever the interface passes on (normally the
// answer of api_support_diagnostics), null included.
struct CreateTicketArgs {
  std::string topicId;
  std::optional<std::string> productId;
  std::optional<std::string> orderId;
  std::string subject;
  std::string body;
  std::vector<std::string> attachmentIds;
  nlohmann::json diagnostics;
};

template <>
struct JsonRecord<CreateTicketArgs> {
  static constexpr std::string_view name = "CreateTicketArgs";
  static constexpr auto fields = std::make_tuple(
      required("topicId", &CreateTicketArgs::topicId),
      optional("productId", &CreateTicketArgs::productId).required_in_array_form(),
      optional("orderId", &CreateTicketArgs::orderId).required_in_array_form(),
      required("subject", &CreateTicketArgs::subject), required("body", &CreateTicketArgs::body),
      required("attachmentIds", &CreateTicketArgs::attachmentIds),
      required("diagnostics", &CreateTicketArgs::diagnostics));
};

// The request body of a new ticket: all seven keys, an absent id as null.
nlohmann::json create_ticket_body(const CreateTicketArgs& args);

CommandReply api_support_topics(CommandCall& call);
CommandReply api_support_unread(CommandCall& call);
CommandReply api_get_tickets(CommandCall& call);
CommandReply api_get_ticket(CommandCall& call);
CommandReply api_create_ticket(CommandCall& call);
CommandReply api_reply_ticket(CommandCall& call);
CommandReply api_mark_ticket_read(CommandCall& call);
CommandReply api_solve_ticket(CommandCall& call);
CommandReply api_reopen_ticket(CommandCall& call);

}  // namespace mavlet
