/*
 * Checks the ticket commands from their JSON arguments to the request that leaves and the answer
 * that comes back. Most tests are tables whose rows go to a shared runner, with the expected
 * request lines built by `sent` and the expected argument errors by `bad`. Error texts are
 * compared word for word, so a changed wording in the argument reader shows up here. The last test
 * scripts a server by hand, because it must look at the headers and bodies of a repeated request.
 */
#include "support/tickets.hpp"

#include <gtest/gtest.h>

#include "testing/command_harness.hpp"
#include "testing/exchange_case.hpp"
#include "testing/route_cases.hpp"
#include "testing/scoped_env.hpp"

namespace mavlet {
namespace {

using test::CommandRoute;
using test::ExchangeCase;
using test::json_reply;
using test::run_exchange_case;

// The expected request as one line: method, target, bearer token a1 and body. Without a body the
// line still ends in the space after the token, so that space must stay.
std::string sent(const std::string& method, const std::string& target,
                 const std::string& body = "") {
  return method + " " + target + " Bearer a1 " + body;
}

// The whole message stands between double quotes, so a quote inside `detail` has to be passed
// already escaped, as in \"1\".
std::string bad(const std::string& command, const std::string& key, const std::string& detail) {
  return "err \"invalid args `" + key + "` for command `" + command + "`: " + detail + "\"";
}

std::string bad_args(const std::string& detail) {
  return bad("api_create_ticket", "args", detail);
}

// The envelope is unwrapped before the command answers, so this reply is expected back as "ok {}".
const std::string kOk = R"({"data":{}})";
const std::string kTickets = "/api/v1/support/tickets";

TEST(TicketsTest, RoutesAndMappings) {
  // Leaves out productId and orderId on purpose: the expected body below must still carry both
  // keys, as null.
  const std::string create =
      R"({"args":{"topicId":"t","subject":"s","body":"b","attachmentIds":[],"diagnostics":null}})";
  // Each row gives the command, its arguments, the method, the target, the body and the context
  // label. The label has to match the one the command hands to service_call. The topics row passes
  // an argument the command does not read, which must make no difference.
  const std::vector<CommandRoute> routes = {
      {"api_support_topics", R"({"x":1})", "GET", "/api/v1/support/topics", "", "support topics"},
      {"api_support_unread", "{}", "GET", "/api/v1/support/unread", "", "support unread"},
      {"api_get_tickets", R"({"status":"open","page":1,"pageSize":20})", "GET",
       kTickets + "?status=open&page=1&pageSize=20", "", "support tickets"},
      {"api_get_ticket", R"({"ticketId":"k1"})", "GET", kTickets + "/k1", "", "support ticket"},
      {"api_create_ticket", create, "POST", kTickets,
       R"({"attachmentIds":[],"body":"b","diagnostics":null,"orderId":null,"productId":null,"subject":"s","topicId":"t"})",
       "create ticket"},
      {"api_reply_ticket", R"({"ticketId":"k1","body":"سلام","attachmentIds":["a1","a2"]})", "POST",
       kTickets + "/k1/messages", R"({"attachmentIds":["a1","a2"],"body":"سلام"})", "reply ticket"},
      {"api_mark_ticket_read", R"({"ticketId":"k1"})", "POST", kTickets + "/k1/read", "",
       "mark ticket read"},
      {"api_solve_ticket", R"({"ticketId":"k1"})", "POST", kTickets + "/k1/solve", "",
       "solve ticket"},
      {"api_reopen_ticket", R"({"ticketId":"k1"})", "POST", kTickets + "/k1/reopen", "",
       "reopen ticket"},
      {"api_support_delete_attachment", R"({"attachmentId":"f1"})", "DELETE",
       "/api/v1/support/attachments/f1", "", "delete attachment"},
  };
  for (const CommandRoute& route : routes) run_route_cases(route);
}

// A row holds its name, the command, the arguments, the scripted replies, the expected answer and
// the expected requests. Rows with a bad argument have neither replies nor requests, which pins
// that the refusal comes before anything is sent.
TEST(TicketsTest, ReadingArguments) {
  // Two encodings meet in this table. In a query value a space becomes "+" and "&" becomes %26; in
  // a path segment a space becomes %20 and "/" becomes %2F, so the id "../x" stays one segment,
  // "..%2Fx". The page 4294967295 is the largest 32-bit value and must pass. Empty ids, empty
  // statuses and a blank reply text are forwarded, since judging them is left to the service.
  const std::vector<ExchangeCase> cases = {
      {"empty status and page 0",
       "api_get_tickets",
       R"({"status":"","page":0,"pageSize":0})",
       {json_reply(200, kOk)},
       "ok {}",
       {sent("GET", kTickets + "?status=&page=0&pageSize=0")}},
      {"status form-encoded",
       "api_get_tickets",
       R"({"status":"باز شده&x","page":4294967295,"pageSize":1})",
       {json_reply(200, kOk)},
       "ok {}",
       {sent("GET", kTickets + "?status=%D8%A8%D8%A7%D8%B2+%D8%B4%D8%AF%D9%87%26x&page=4294967295&"
                               "pageSize=1")}},
      {"negative page",
       "api_get_tickets",
       R"({"status":"","page":-1,"pageSize":1})",
       {},
       bad("api_get_tickets", "page", "invalid value: integer `-1`, expected u32"),
       {}},
      {"page 1.0",
       "api_get_tickets",
       R"({"status":"","page":1.0,"pageSize":1})",
       {},
       bad("api_get_tickets", "page", "invalid type: floating point `1.0`, expected u32"),
       {}},
      {"page as text",
       "api_get_tickets",
       R"({"status":"","page":"1","pageSize":1})",
       {},
       bad("api_get_tickets", "page", R"(invalid type: string \"1\", expected u32)"),
       {}},
      {"status missing",
       "api_get_tickets",
       R"({"page":1,"pageSize":1})",
       {},
       bad("api_get_tickets", "status", "command api_get_tickets missing required key status"),
       {}},
      {"ticket id in one segment",
       "api_get_ticket",
       R"({"ticketId":"a/b? c"})",
       {json_reply(200, kOk)},
       "ok {}",
       {sent("GET", kTickets + "/a%2Fb%3F%20c")}},
      {"empty ticket id",
       "api_get_ticket",
       R"({"ticketId":""})",
       {json_reply(200, kOk)},
       "ok {}",
       {sent("GET", kTickets + "/")}},
      {"action on an encoded id",
       "api_solve_ticket",
       R"({"ticketId":"../x"})",
       {json_reply(200, kOk)},
       "ok {}",
       {sent("POST", kTickets + "/..%2Fx/solve")}},
      {"ticket id as a number",
       "api_reopen_ticket",
       R"({"ticketId":3})",
       {},
       bad("api_reopen_ticket", "ticketId", "invalid type: integer `3`, expected a string"),
       {}},
      {"read answers the data, not null",
       "api_mark_ticket_read",
       R"({"ticketId":"k"})",
       {json_reply(200, R"({"data":{"unread":0}})")},
       R"(ok {"unread":0})",
       {sent("POST", kTickets + "/k/read")}},
      {"reply with no attachments",
       "api_reply_ticket",
       R"({"ticketId":"k","body":" ","attachmentIds":[]})",
       {json_reply(200, kOk)},
       "ok {}",
       {sent("POST", kTickets + "/k/messages", R"({"attachmentIds":[],"body":" "})")}},
      {"reply without the attachment list",
       "api_reply_ticket",
       R"({"ticketId":"k","body":"b"})",
       {},
       bad("api_reply_ticket", "attachmentIds",
           "command api_reply_ticket missing required key attachmentIds"),
       {}},
      {"reply arguments read in order",
       "api_reply_ticket",
       R"({"ticketId":1,"body":2,"attachmentIds":3})",
       {},
       bad("api_reply_ticket", "ticketId", "invalid type: integer `1`, expected a string"),
       {}},
      {"attachment ids with a number",
       "api_reply_ticket",
       R"({"ticketId":"k","body":"b","attachmentIds":["a",2]})",
       {},
       bad("api_reply_ticket", "attachmentIds", "invalid type: integer `2`, expected a string"),
       {}},
  };
  for (const auto& c : cases) run_exchange_case(c);
}

TEST(TicketsTest, CreateTicketArgs) {
  // Takes raw JSON text and not an object, so that a list, a string or null can be tried in place
  // of the record.
  const auto create = [](const std::string& args) { return R"({"args":)" + args + "}"; };
  // The keys stand in alphabetical order because nlohmann::json keeps its objects sorted and the
  // body is compared as text.
  const std::string minimal =
      R"({"attachmentIds":[],"body":"b","diagnostics":null,"orderId":null,"productId":null,"subject":"s","topicId":"t"})";
  // Pairs of arguments and the body they must produce. In object form the two optional ids may be
  // absent or null, and an unknown key is dropped. In list form the values follow the field order
  // of JsonRecord and the ids must be given, if only as null. Strings are not trimmed, repeated
  // attachment ids are kept, and diagnostics passes through whole, with the keys of its nested
  // objects sorted too.
  const std::vector<std::pair<std::string, std::string>> accepted = {
      {R"({"topicId":"t","subject":"s","body":"b","attachmentIds":[],"diagnostics":null})",
       minimal},
      {R"({"topicId":"t","productId":null,"orderId":null,"subject":"s","body":"b","attachmentIds":[],"diagnostics":null,"extra":[1]})",
       minimal},
      {R"(["t",null,null,"s","b",[],null])", minimal},
      {R"({"topicId":" t ","productId":"","orderId":"o1","subject":"","body":"","attachmentIds":["x","x"],"diagnostics":{"z":1,"a":{"y":[{"d":1,"c":2}],"b":"فا"}}})",
       R"({"attachmentIds":["x","x"],"body":"","diagnostics":{"a":{"b":"فا","y":[{"c":2,"d":1}]},"z":1},"orderId":"o1","productId":"","subject":"","topicId":" t "})"},
      {R"({"topicId":"t","subject":"s","body":"b","attachmentIds":[],"diagnostics":[1,"x",true]})",
       R"({"attachmentIds":[],"body":"b","diagnostics":[1,"x",true],"orderId":null,"productId":null,"subject":"s","topicId":"t"})"},
  };
  for (const auto& [args, body] : accepted) {
    // A 201 counts as success just like a 200, and its data becomes the answer.
    run_exchange_case({"accepted " + args,
                       "api_create_ticket",
                       create(args),
                       {json_reply(201, R"({"data":{"id":"k"}})")},
                       R"(ok {"id":"k"})",
                       {sent("POST", kTickets, body)}});
  }
  // Pairs of arguments and the error detail. A wrong type is reported ahead of a missing field: a
  // productId of 7 is named although subject is absent too. Among missing fields the first in
  // declared order is named, so topicId comes before attachmentIds. With both body and
  // attachmentIds wrong, the error is about attachmentIds, although body is written first. A list
  // must have exactly 7 elements, and 6 and 8 give different messages.
  const std::vector<std::pair<std::string, std::string>> refused = {
      {R"({"topicId":"t","subject":"s","body":"b","attachmentIds":[]})",
       "missing field `diagnostics`"},
      {R"({"topicId":"t","attachmentIds":[],"diagnostics":1})", "missing field `subject`"},
      {R"({"subject":"s","body":"b"})", "missing field `topicId`"},
      {R"({"body":5,"attachmentIds":"x"})", R"(invalid type: string \"x\", expected a sequence)"},
      {R"({"topicId":"t","productId":7})", "invalid type: integer `7`, expected a string"},
      {R"({"topicId":"t","subject":"s","body":"b","attachmentIds":[null],"diagnostics":1})",
       "invalid type: null, expected a string"},
      {R"(["t",null,null,"s","b",[]])",
       "invalid length 6, expected struct CreateTicketArgs with 7 elements"},
      {R"(["t",null,null,"s","b",[],null,null])",
       "invalid length 8, expected fewer elements in array"},
      {R"("t")", R"(invalid type: string \"t\", expected struct CreateTicketArgs)"},
      {"null", "invalid type: null, expected struct CreateTicketArgs"},
  };
  for (const auto& [args, detail] : refused) {
    run_exchange_case(
        {"refused " + args, "api_create_ticket", create(args), {}, bad_args(detail), {}});
  }
  // An absent "args" key has its own message, unlike the null value above, which is a wrong type.
  run_exchange_case({"args missing",
                     "api_create_ticket",
                     "{}",
                     {},
                     bad_args("command api_create_ticket missing required key args"),
                     {}});
}

// Sends each bodiless action through an expired token, so that the repeated request is checked as
// well as the first: a retry that added an empty JSON body or a content type would fail here.
TEST(TicketsTest, ActionsSendNoBodyAndNoContentType) {
  for (const std::string command :
       {"api_mark_ticket_read", "api_solve_ticket", "api_reopen_ticket"}) {
    SCOPED_TRACE(command);
    test::ScriptServer server;
    test::ScopedEnv env;
    env.set("MAVLET_CORE_URL", server.origin());
    test::CommandHarness harness;
    harness.store.put_raw(kAccessTokenKey, "a1");
    harness.store.put_raw(kRefreshTokenKey, "r1");
    // The replies answer the requests in this order: 401 for the action, a new token pair for the
    // refresh, then success for the repeated action.
    server.push(json_reply(401, ""));
    server.push(json_reply(200, R"({"data":{"accessToken":"a2","refreshToken":"r2"}})"));
    server.push(json_reply(200, kOk));
    EXPECT_EQ(harness.call(command, R"({"ticketId":"k"})"), "ok {}");
    const auto requests = server.requests();
    // ASSERT and not EXPECT, because the loop below reads requests[2] and must not run on a
    // shorter list.
    ASSERT_EQ(requests.size(), 3u);
    // Request 0 is the first try and 2 the repeat; 1 is the token refresh, which is not under
    // test.
    for (const std::size_t i : {0u, 2u}) {
      EXPECT_EQ(requests[i].header("Content-Type"), std::nullopt);
      EXPECT_EQ(requests[i].body, "");
    }
  }
}

}  // namespace
}  // namespace mavlet
