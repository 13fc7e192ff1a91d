/*
 * Builds one table of scripted exchanges around a given command route and runs each row through
 * run_exchange_case. A row pairs the replies the service will give with the outcome text and the
 * request lines expected, and some rows also name the tokens stored before and after. The route's
 * method, target, body and context are spliced into those expectations, so the same rows fit
 * different routes.
 */
#include "testing/route_cases.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "testing/exchange_case.hpp"

namespace mavlet::test {

void run_route_cases(const CommandRoute& r) {
  SCOPED_TRACE(r.command);
  // Renders one expected request line. A route with method GET, target /x and no body gives "GET
  // /x Bearer a1 " with the trailing space kept, because the body is joined on even when it is
  // empty.
  const auto sent = [&r](const std::string& token) {
    return r.method + " " + r.target + " Bearer " + token + " " + r.body;
  };
  const std::string refresh = R"(POST /api/v1/auth/refresh - {"refreshToken":"r1"})";
  const std::string renewed = R"({"data":{"accessToken":"a2","refreshToken":"r2"}})";
  // Has no closing quote yet: a row appends the status and the quote, so context "list" ends as
  // err "upstream error: list failed: 404 Not Found".
  const std::string upstream = "err \"upstream error: " + r.context + " failed: ";
  // Serves both the 404 row and the row with a second 401. NOT_FOUND coming out of a 401 shows
  // that the body decides the error text there, unless status_only puts the status in its place.
  const std::string envelope = R"({"error":{"code":"NOT_FOUND","message":"پیدا نشد"}})";
  const std::vector<ExchangeCase> cases = {
      {"data unwrapped, keys sorted",
       r.command,
       r.args,
       {json_reply(200, R"({"data":{"z":"ی","a":{"data":2}},"meta":3})")},
       R"(ok {"a":{"data":2},"z":"ی"})",
       {sent("a1")}},
      {"null data is null",
       r.command,
       r.args,
       {json_reply(201, R"({"data":null})")},
       "ok null",
       {sent("a1")}},
      {"an array is the whole reply",
       r.command,
       r.args,
       {json_reply(200, R"([{"data":1}])")},
       R"(ok [{"data":1}])",
       {sent("a1")}},
      {"an object without data is the whole reply",
       r.command,
       r.args,
       {json_reply(299, R"({"items":[]})")},
       R"(ok {"items":[]})",
       {sent("a1")}},
      {"404 with the service's error",
       r.command,
       r.args,
       {json_reply(404, envelope)},
       r.status_only ? upstream + "404 Not Found\""
                     : R"(err {"code":"NOT_FOUND","message":"پیدا نشد"})",
       {sent("a1")}},
      {"500 with an HTML body",
       r.command,
       r.args,
       {ScriptedReply::text(500, "<html>")},
       upstream + "500 Internal Server Error\"",
       {sent("a1")}},
      {"599 has no phrase",
       r.command,
       r.args,
       {ScriptedReply::text(599, "")},
       upstream + "599 <unknown status code>\"",
       {sent("a1")}},
      {"2xx with an empty body",
       r.command,
       r.args,
       {json_reply(200, "")},
       R"(err "network error")",
       {sent("a1")}},
      {"2xx that is no JSON",
       r.command,
       r.args,
       {json_reply(200, "<html>")},
       R"(err "network error")",
       {sent("a1")}},
      {"401, refresh, then the resend's reply",
       r.command,
       r.args,
       {json_reply(401, ""), json_reply(200, renewed), json_reply(200, R"({"data":"ok"})")},
       R"(ok "ok")",
       {sent("a1"), refresh, sent("a2")},
       kSignedIn,
       Tokens{"a2", "r2"}},
      {"401, refresh, 401 again: no second refresh",
       r.command,
       r.args,
       {json_reply(401, ""), json_reply(200, renewed), json_reply(401, envelope)},
       r.status_only ? upstream + "401 Unauthorized\""
                     : R"(err {"code":"NOT_FOUND","message":"پیدا نشد"})",
       {sent("a1"), refresh, sent("a2")},
       kSignedIn,
       Tokens{"a2", "r2"}},
      {"401 and a refused refresh token",
       r.command,
       r.args,
       {json_reply(401, ""), json_reply(401, "")},
       R"(err "not authenticated")",
       {sent("a1"), refresh},
       kSignedIn,
       kSignedOut},
      {"not signed in: nothing sent",
       r.command,
       r.args,
       {},
       R"(err "not authenticated")",
       {},
       kSignedOut},
  };
  for (const auto& c : cases) run_exchange_case(c);
}

}  // namespace mavlet::test
