/*
 * Turns the arguments of each community command into one request description and passes it to
 * service_call, which sends it and maps the reply or failure. Handlers read their arguments in a
 * fixed order and return the first error, so a bad argument ends the command before a request is
 * built. Ids that go into a path pass through encode_path_segment first. The short label given
 * last is the context of the failure message. The handlers share no mutable state.
 */
#include "commands/community.hpp"

#include <cstdint>
#include <optional>
#include <string>

#include "commands/client/service_call.hpp"

namespace mavlet {
namespace {

// The poll's page size is the interface's grid of titles; no argument changes it.
constexpr std::string_view kPollPageSize = "24";

// Tests whether a value is present, not whether it is truthy, so a rating of 0 or an empty string
// is kept and only an empty optional becomes null.
nlohmann::json or_null(const auto& value) {
  return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

// GET {prefix}{id}{suffix}?page=..&pageSize=.., the id filling exactly one path segment.
CommandReply get_comment_page(CommandCall& call, std::string_view id_key, const std::string& prefix,
                              const std::string& suffix) {
  // The id is read before the paging numbers, so its error is the one reported when several
  // arguments are bad: {"page":"x"} complains about the missing id.
  auto id = call.args.text(id_key);
  if (!id) return id.error();
  auto page = call.args.get<std::uint32_t>("page");
  if (!page) return page.error();
  auto page_size = call.args.get<std::uint32_t>("pageSize");
  if (!page_size) return page_size.error();
  // The numbers are passed on without a lower bound or a cap of their own beyond the 32-bit type,
  // so page 0 and page size 0 reach the service as given.
  return service_call(
      call,
      get_request(api_url(prefix + encode_path_segment(*id) + suffix),
                  {{"page", std::to_string(*page)}, {"pageSize", std::to_string(*page_size)}}),
      "comments");
}

}  // namespace

CommandReply api_get_comments(CommandCall& call) {
  return get_comment_page(call, "productId", "/catalog/", "/comments");
}

CommandReply api_get_comment_replies(CommandCall& call) {
  return get_comment_page(call, "commentId", "/comments/", "/replies");
}

// Required arguments come first and optional ones last, which fixes the error a caller sees when
// several are wrong. The body text is forwarded as it is, including surrounding blanks and an
// empty text.
CommandReply api_add_comment(CommandCall& call) {
  auto product = call.args.text("productId");
  if (!product) return product.error();
  auto text = call.args.text("body");
  if (!text) return text.error();
  auto spoiler = call.args.get<bool>("spoiler");
  if (!spoiler) return spoiler.error();
  // Two layers are in play: the outer result fails when the value has the wrong type, and the
  // inner optional is empty when the key is absent or null. The check below covers the outer
  // layer, and or_null handles the inner one.
  auto reply_to = call.args.optional<std::string>("replyTo");
  if (!reply_to) return reply_to.error();
  // The 8-bit type is the only limit on the rating here: 255 is accepted and 256 is an argument
  // error.
  auto rating = call.args.optional<std::uint8_t>("rating");
  if (!rating) return rating.error();
  // All four keys always go out: an absent rating or parent is null, an empty parent stays "".
  const nlohmann::json body = {{"body", *text},
                               {"rating", or_null(*rating)},
                               {"replyTo", or_null(*reply_to)},
                               {"spoiler", *spoiler}};
  return service_call(
      call,
      json_request("POST", api_url("/catalog/" + encode_path_segment(*product) + "/comments"),
                   body),
      "comment");
}

CommandReply api_delete_comment(CommandCall& call) {
  auto id = call.args.text("commentId");
  if (!id) return id.error();
  return service_call(call, delete_request(api_url("/comments/" + encode_path_segment(*id))),
                      "comment");
}

// Each argument is optional, so "{}" is a valid call that asks for page 1 without filters. Each
// still has to have the right type, and the first bad one in reading order is reported.
CommandReply api_get_poll(CommandCall& call) {
  auto round = call.args.optional<std::string>("roundId");
  if (!round) return round.error();
  auto query = call.args.optional<std::string>("query");
  if (!query) return query.error();
  auto mine = call.args.optional<bool>("mine");
  if (!mine) return mine.error();
  auto top = call.args.optional<bool>("top");
  if (!top) return top.error();
  auto sort = call.args.optional<std::string>("sort");
  if (!sort) return sort.error();
  auto seed = call.args.optional<std::string>("seed");
  if (!seed) return seed.error();
  auto page = call.args.optional<std::uint32_t>("page");
  if (!page) return page.error();
  // Always all eight pairs in this order: an absent filter goes out as "key=".
  const auto flag = [](const std::optional<bool>& on) { return on.value_or(false) ? "1" : ""; };
  // Inside the braces `*mine` unwraps the result and leaves the optional, while `round->value_or`
  // reaches through both. An absent page becomes 1 but an explicit 0 stays 0, and a flag set to
  // false looks the same as an absent one.
  std::vector<QueryPair> pairs = {
      {"roundId", round->value_or("")},
      {"q", query->value_or("")},
      {"mine", flag(*mine)},
      {"top", flag(*top)},
      {"sort", sort->value_or("")},
      {"seed", seed->value_or("")},
      {"page", std::to_string(page->value_or(1))},
      {"pageSize", std::string(kPollPageSize)},
  };
  return service_call(call, get_request(api_url("/poll"), std::move(pairs)), "poll");
}

CommandReply api_get_poll_rounds(CommandCall& call) {
  return service_call(call, get_request(api_url("/poll/rounds")), "poll rounds");
}

// The title travels in the JSON body, so it is not percent-encoded; api_retract_poll_vote puts it
// in the path and has to encode it.
CommandReply api_cast_poll_vote(CommandCall& call) {
  auto title = call.args.text("titleId");
  if (!title) return title.error();
  return service_call(
      call, json_request("POST", api_url("/poll/votes"), nlohmann::json{{"titleId", *title}}),
      "cast vote");
}

CommandReply api_retract_poll_vote(CommandCall& call) {
  auto title = call.args.text("titleId");
  if (!title) return title.error();
  return service_call(call, delete_request(api_url("/poll/votes/" + encode_path_segment(*title))),
                      "retract vote");
}

CommandReply api_get_favorites(CommandCall& call) {
  return service_call(call, get_request(api_url("/favorites")), "favorites");
}

// One command covers both directions: true sends PUT and false sends DELETE to the same URL, so
// the caller states the wanted end state rather than a toggle.
CommandReply api_set_favorite(CommandCall& call) {
  auto product = call.args.text("productId");
  if (!product) return product.error();
  auto favorited = call.args.get<bool>("favorited");
  if (!favorited) return favorited.error();
  const std::string url = api_url("/favorites/" + encode_path_segment(*product));
  // Neither method carries a body or a content type.
  AuthedRequest request =
      *favorited ? AuthedRequest{"PUT", url, {}, std::nullopt} : delete_request(url);
  return service_call(call, request, "favorite");
}

CommandReply api_get_product_faqs(CommandCall& call) {
  auto product = call.args.text("productId");
  if (!product) return product.error();
  return service_call(
      call, get_request(api_url("/catalog/" + encode_path_segment(*product) + "/faqs")), "faqs");
}

}  // namespace mavlet
