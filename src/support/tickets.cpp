/*
 * Turns each support command into one service request. A command reads its arguments from the call
 * by key, and the first one that cannot be read ends it with that error before a request is built.
 * Otherwise the request goes to service_call with a short context label, and whatever that answers
 * is the command's reply. Commands on one ticket share ticket_path, and the three bodiless actions
 * also share ticket_action.
 */
#include "support/tickets.hpp"

#include <cstdint>

#include "commands/client/service_call.hpp"

namespace mavlet {
namespace {

// Encoding keeps the id within one path segment: "a/b? c" becomes "a%2Fb%3F%20c", so a slash in an
// id cannot select another route.
std::string ticket_path(const std::string& ticket_id) {
  return "/support/tickets/" + encode_path_segment(ticket_id);
}

// POST {ticket}/{action} without a body; which transitions are allowed is the service's decision.
CommandReply ticket_action(CommandCall& call, std::string_view action, std::string_view context) {
  auto id = call.args.text("ticketId");
  if (!id) return id.error();
  return service_call(call, post_request(api_url(ticket_path(*id) + "/" + std::string(action))),
                      context);
}

}  // namespace

nlohmann::json create_ticket_body(const CreateTicketArgs& args) {
  // Both branches are wrapped as json because the conditional operator needs one common type. The
  // test is for presence, so an empty id is sent as "" and not as null.
  const auto or_null = [](const std::optional<std::string>& id) {
    return id ? nlohmann::json(*id) : nlohmann::json(nullptr);
  };
  return {{"attachmentIds", args.attachmentIds},
          {"body", args.body},
          {"diagnostics", args.diagnostics},
          {"orderId", or_null(args.orderId)},
          {"productId", or_null(args.productId)},
          {"subject", args.subject},
          {"topicId", args.topicId}};
}

CommandReply api_support_topics(CommandCall& call) {
  return service_call(call, get_request(api_url("/support/topics")), "support topics");
}

CommandReply api_support_unread(CommandCall& call) {
  return service_call(call, get_request(api_url("/support/unread")), "support unread");
}

CommandReply api_get_tickets(CommandCall& call) {
  auto status = call.args.text("status");
  if (!status) return status.error();
  // Read as an unsigned 32-bit number: 0 and 4294967295 pass, while -1, 1.0 and "1" are refused.
  auto page = call.args.get<std::uint32_t>("page");
  if (!page) return page.error();
  auto page_size = call.args.get<std::uint32_t>("pageSize");
  if (!page_size) return page_size.error();
  // The pairs appear in the query in this order, and an empty status is still sent, as "status=".
  std::vector<QueryPair> pairs = {{"status", *status},
                                  {"page", std::to_string(*page)},
                                  {"pageSize", std::to_string(*page_size)}};
  return service_call(call, get_request(api_url("/support/tickets"), std::move(pairs)),
                      "support tickets");
}

CommandReply api_get_ticket(CommandCall& call) {
  auto id = call.args.text("ticketId");
  if (!id) return id.error();
  return service_call(call, get_request(api_url(ticket_path(*id))), "support ticket");
}

CommandReply api_create_ticket(CommandCall& call) {
  auto args = call.args.get<CreateTicketArgs>("args");
  if (!args) return args.error();
  return service_call(call,
                      json_request("POST", api_url("/support/tickets"), create_ticket_body(*args)),
                      "create ticket");
}

CommandReply api_reply_ticket(CommandCall& call) {
  // The order of these reads decides which error is reported when several arguments are wrong:
  // ticketId, then body, then attachmentIds.
  auto id = call.args.text("ticketId");
  if (!id) return id.error();
  auto text = call.args.text("body");
  if (!text) return text.error();
  auto attachments = call.args.get<std::vector<std::string>>("attachmentIds");
  if (!attachments) return attachments.error();
  const nlohmann::json body = {{"attachmentIds", *attachments}, {"body", *text}};
  return service_call(call, json_request("POST", api_url(ticket_path(*id) + "/messages"), body),
                      "reply ticket");
}

CommandReply api_mark_ticket_read(CommandCall& call) {
  return ticket_action(call, "read", "mark ticket read");
}

CommandReply api_solve_ticket(CommandCall& call) {
  return ticket_action(call, "solve", "solve ticket");
}

CommandReply api_reopen_ticket(CommandCall& call) {
  return ticket_action(call, "reopen", "reopen ticket");
}

}  // namespace mavlet
