/*
 * Checks the store and wallet commands by comparing the exact requests they send and the exact
 * answers they give to scripted service replies. The first test takes each command through the
 * shared route cases; the others list single exchanges with their arguments, scripted replies,
 * expected answer and expected requests. An empty list of requests means the arguments were
 * refused before anything was sent. Small helpers build the expected lines, and bodies must be
 * spelled just as the JSON library writes them, with the keys in sorted order.
 */
#include "commands/store.hpp"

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

// Expected record of a POST: method, target, bearer token and body, with one blank between them.
// The body is compared as text, so its spacing and key order count.
std::string post(const std::string& target, const std::string& body) {
  return "POST " + target + " Bearer a1 " + body;
}

// A GET carries no body, yet its record keeps the blank that stands before the body in post().
std::string get(const std::string& target) {
  return "GET " + target + " Bearer a1 ";
}

// Expected answer for a refused argument. The whole message is one JSON string, so quotes inside
// `detail` must be passed already escaped, as the row that gives the ids as one text does with
// `\"a\"`.
std::string bad(const std::string& command, const std::string& key, const std::string& detail) {
  return "err \"invalid args `" + key + "` for command `" + command + "`: " + detail + "\"";
}

// The answer to the interface is the content of `data` without its wrapper, so this reply is
// expected to come out as `ok {}`.
const std::string kOk = R"({"data":{}})";
const std::string kOrders = "/api/v1/orders";

TEST(StoreTest, RoutesAndMappings) {
  // The discount preview gets productIds before code but sends code first, because nlohmann::json
  // keeps object keys sorted. The closing `true` marks the wallet and the payment code, the two
  // commands that use FailureMapping::StatusOnly. The transactions row gives no page and must ask
  // for page 1. The payment code row passes an argument the command does not read, which must not
  // disturb the call.
  const std::vector<CommandRoute> routes = {
      {"api_preview_discount", R"({"productIds":["p1"],"code":"OFF"})", "POST",
       "/api/v1/orders/discount/preview", R"({"code":"OFF","productIds":["p1"]})",
       "discount preview"},
      {"api_purchase", R"({"productIds":["p1","p2"],"idempotencyKey":"k1"})", "POST", kOrders,
       R"({"idempotencyKey":"k1","productIds":["p1","p2"]})", "purchase"},
      {"api_claim_free", R"({"productId":"p1"})", "POST", "/api/v1/entitlements/p1/claim", "{}",
       "claim"},
      {"api_get_wallet", "{}", "GET", "/api/v1/wallet", "", "wallet", true},
      {"api_get_wallet_transactions", "{}", "GET", "/api/v1/wallet/transactions?page=1", "",
       "wallet transactions"},
      {"api_get_wallet_transaction", R"({"txnId":"t1"})", "GET", "/api/v1/wallet/transactions/t1",
       "", "wallet transaction"},
      {"api_get_payment_code", R"({"x":1})", "GET", "/api/v1/wallet/payment-code", "",
       "payment-code", true},
      {"api_donate", R"({"amount":50000})", "POST", "/api/v1/wallet/donate",
       R"({"amount":{"amount":50000,"currency":"IRT"}})", "donate"},
  };
  for (const CommandRoute& route : routes) run_route_cases(route);
}

TEST(StoreTest, DiscountCodes) {
  // The body of an order without a discount: discountCode is left out altogether, not sent as null
  // or as empty text.
  const std::string plain = R"({"idempotencyKey":"k","productIds":["p"]})";
  // `code` is raw JSON, not plain text, so a row can pass `null` or a quoted string with escapes.
  const auto purchase = [](const std::string& code) {
    return R"({"productIds":["p"],"idempotencyKey":"k","discountCode":)" + code + "}";
  };
  // White_Space blanks leave the code out; U+200B and U+FEFF are no blanks, so they are a code.
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"null", plain},
      {R"("")", plain},
      {R"("   ")", plain},
      {R"("\t\n\r\u000b\f")", plain},
      {R"("\u00a0\u3000\u2028\u2029\u0085\u1680\u2000\u200a\u202f\u205f")", plain},
      {R"(" OFF20 ")", R"({"discountCode":" OFF20 ","idempotencyKey":"k","productIds":["p"]})"},
      {R"("\u200b")",
       "{\"discountCode\":\"\u200b\",\"idempotencyKey\":\"k\",\"productIds\":[\"p\"]}"},
      {R"("\ufeff")",
       "{\"discountCode\":\"\ufeff\",\"idempotencyKey\":\"k\",\"productIds\":[\"p\"]}"},
  };
  for (const auto& [code, body] : rows) {
    run_exchange_case({"discount code " + code,
                       "api_purchase",
                       purchase(code),
                       {json_reply(201, kOk)},
                       "ok {}",
                       {post(kOrders, body)}});
  }
  // A missing key must give the same body as the `null` row above.
  run_exchange_case({"no discount key at all",
                     "api_purchase",
                     R"({"productIds":["p"],"idempotencyKey":"k"})",
                     {json_reply(201, kOk)},
                     "ok {}",
                     {post(kOrders, plain)}});
}

TEST(StoreTest, Orders) {
  const std::string preview = "/api/v1/orders/discount/preview";
  // productIds goes out as given, with its order and its duplicates, and an empty list stays `[]`
  // instead of vanishing. An empty idempotencyKey passes too, since the command checks only that
  // it is there and is text. In the claim row `/` becomes %2F and the blank %20; a raw slash would
  // split the id into two path segments and address another route. The rows without scripted
  // replies fail while the arguments are read.
  const std::vector<ExchangeCase> cases = {
      {"preview sends a blank code unchanged",
       "api_preview_discount",
       R"({"productIds":[],"code":"  "})",
       {json_reply(200, kOk)},
       "ok {}",
       {post(preview, R"({"code":"  ","productIds":[]})")}},
      {"repeated ids keep their places",
       "api_purchase",
       R"({"productIds":["b","a","b"],"idempotencyKey":""})",
       {json_reply(200, kOk)},
       "ok {}",
       {post(kOrders, R"({"idempotencyKey":"","productIds":["b","a","b"]})")}},
      {"an empty list is an empty array",
       "api_purchase",
       R"({"productIds":[],"idempotencyKey":"k","discountCode":"X"})",
       {json_reply(200, kOk)},
       "ok {}",
       {post(kOrders, R"({"discountCode":"X","idempotencyKey":"k","productIds":[]})")}},
      {"the service's refusal reaches the interface",
       "api_purchase",
       R"({"productIds":["p"],"idempotencyKey":"k"})",
       {json_reply(
           409,
           R"({"error":{"code":"ALREADY_OWNED","message":"قبلاً خریده‌اید"}})")},
       R"(err {"code":"ALREADY_OWNED","message":"قبلاً خریده‌اید"})",
       {post(kOrders, R"({"idempotencyKey":"k","productIds":["p"]})")}},
      {"claim keeps the id in one segment",
       "api_claim_free",
       R"({"productId":"a/b c"})",
       {json_reply(200, kOk)},
       "ok {}",
       {post("/api/v1/entitlements/a%2Fb%20c/claim", "{}")}},
      {"a list with a number",
       "api_purchase",
       R"({"productIds":["a",1],"idempotencyKey":"k"})",
       {},
       bad("api_purchase", "productIds", "invalid type: integer `1`, expected a string"),
       {}},
      {"ids as one text",
       "api_preview_discount",
       R"({"productIds":"a","code":"c"})",
       {},
       bad("api_preview_discount", "productIds",
           R"(invalid type: string \"a\", expected a sequence)"),
       {}},
      {"null code",
       "api_preview_discount",
       R"({"productIds":[],"code":null})",
       {},
       bad("api_preview_discount", "code", "invalid type: null, expected a string"),
       {}},
      {"missing key",
       "api_purchase",
       R"({"productIds":[]})",
       {},
       bad("api_purchase", "idempotencyKey",
           "command api_purchase missing required key idempotencyKey"),
       {}},
      {"discount code of the wrong type",
       "api_purchase",
       R"({"productIds":[],"idempotencyKey":"k","discountCode":5})",
       {},
       bad("api_purchase", "discountCode", "invalid type: integer `5`, expected a string"),
       {}},
  };
  for (const auto& c : cases) run_exchange_case(c);
}

TEST(StoreTest, Wallet) {
  // The donation rows send zero, a negative number and both ends of the int64_t range, because the
  // command checks the number's type and range but not whether the amount makes sense. The number
  // travels one level down, next to its currency.
  const std::string donate = "/api/v1/wallet/donate";
  // One 404 body serves two rows. The wallet maps failures by status alone, so code and message
  // are dropped; the transactions use the default mapping, which passes both on to the interface.
  const std::string envelope = R"({"error":{"code":"NO_WALLET","message":"کیف پول ندارید"}})";
  // The page is a uint32_t: 4294967295 is 2^32 - 1 and goes out, while 4294967296 is refused. Page
  // 0 goes out as 0, since the default of 1 replaces only a missing or null page. The amount is an
  // int64_t, so 9223372036854775808, one past the largest value, is refused as well. An integer
  // out of range is an `invalid value`; a fraction or a text is an `invalid type`, with no
  // rounding and no parsing of digits. In the transaction id, a raw `?` would begin the query, so
  // it must become %3F.
  const std::vector<ExchangeCase> cases = {
      {"null page is 1",
       "api_get_wallet_transactions",
       R"({"page":null})",
       {json_reply(200, kOk)},
       "ok {}",
       {get("/api/v1/wallet/transactions?page=1")}},
      {"page 0",
       "api_get_wallet_transactions",
       R"({"page":0})",
       {json_reply(200, kOk)},
       "ok {}",
       {get("/api/v1/wallet/transactions?page=0")}},
      {"largest page",
       "api_get_wallet_transactions",
       R"({"page":4294967295})",
       {json_reply(200, kOk)},
       "ok {}",
       {get("/api/v1/wallet/transactions?page=4294967295")}},
      {"page -1",
       "api_get_wallet_transactions",
       R"({"page":-1})",
       {},
       bad("api_get_wallet_transactions", "page", "invalid value: integer `-1`, expected u32"),
       {}},
      {"page 1.5",
       "api_get_wallet_transactions",
       R"({"page":1.5})",
       {},
       bad("api_get_wallet_transactions", "page",
           "invalid type: floating point `1.5`, expected u32"),
       {}},
      {"page 4294967296",
       "api_get_wallet_transactions",
       R"({"page":4294967296})",
       {},
       bad("api_get_wallet_transactions", "page",
           "invalid value: integer `4294967296`, expected u32"),
       {}},
      {"page as text",
       "api_get_wallet_transactions",
       R"({"page":"1"})",
       {},
       bad("api_get_wallet_transactions", "page", R"(invalid type: string \"1\", expected u32)"),
       {}},
      {"the wallet never shows the service's error",
       "api_get_wallet",
       "{}",
       {json_reply(404, envelope)},
       R"(err "upstream error: wallet failed: 404 Not Found")",
       {get("/api/v1/wallet")}},
      {"its transactions do",
       "api_get_wallet_transactions",
       "{}",
       {json_reply(404, envelope)},
       R"(err {"code":"NO_WALLET","message":"کیف پول ندارید"})",
       {get("/api/v1/wallet/transactions?page=1")}},
      {"transaction id in one segment",
       "api_get_wallet_transaction",
       R"({"txnId":"t/1?"})",
       {json_reply(200, kOk)},
       "ok {}",
       {get("/api/v1/wallet/transactions/t%2F1%3F")}},
      {"donation of zero",
       "api_donate",
       R"({"amount":0})",
       {json_reply(200, kOk)},
       "ok {}",
       {post(donate, R"({"amount":{"amount":0,"currency":"IRT"}})")}},
      {"negative donation is the service's to refuse",
       "api_donate",
       R"({"amount":-5})",
       {json_reply(200, kOk)},
       "ok {}",
       {post(donate, R"({"amount":{"amount":-5,"currency":"IRT"}})")}},
      {"largest amount",
       "api_donate",
       R"({"amount":9223372036854775807})",
       {json_reply(200, kOk)},
       "ok {}",
       {post(donate, R"({"amount":{"amount":9223372036854775807,"currency":"IRT"}})")}},
      {"smallest amount",
       "api_donate",
       R"({"amount":-9223372036854775808})",
       {json_reply(200, kOk)},
       "ok {}",
       {post(donate, R"({"amount":{"amount":-9223372036854775808,"currency":"IRT"}})")}},
      {"amount past i64",
       "api_donate",
       R"({"amount":9223372036854775808})",
       {},
       bad("api_donate", "amount", "invalid value: integer `9223372036854775808`, expected i64"),
       {}},
      {"amount with a fraction",
       "api_donate",
       R"({"amount":12.5})",
       {},
       bad("api_donate", "amount", "invalid type: floating point `12.5`, expected i64"),
       {}},
      {"amount missing",
       "api_donate",
       "{}",
       {},
       bad("api_donate", "amount", "command api_donate missing required key amount"),
       {}},
      {"404 without an envelope",
       "api_donate",
       R"({"amount":1})",
       {test::ScriptedReply::text(404, "nope")},
       R"(err "upstream error: donate failed: 404 Not Found")",
       {post(donate, R"({"amount":{"amount":1,"currency":"IRT"}})")}},
  };
  // The last row has a 404 whose body is no error envelope. Even under the default mapping it must
  // fall back to the command's label and the status, and the body's text must not show up in the
  // answer.
  for (const auto& c : cases) run_exchange_case(c);
}

}  // namespace
}  // namespace mavlet
