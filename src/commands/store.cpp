#include "commands/store.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/client/service_call.hpp"
#include "lib/utf8.hpp"

namespace mavlet {

CommandReply api_preview_discount(CommandCall& call) {
  auto products = call.args.get<std::vector<std::string>>("productIds");
  if (!products) return products.error();
  auto code = call.args.text("code");
  if (!code) return code.error();
  // The code goes out as typed, blank or not: telling the user what it does is the service's part.
  const nlohmann::json body = {{"code", *code}, {"productIds", *products}};
  return service_call(call, json_request("POST", api_url("/orders/discount/preview"), body),
                      "discount preview");
}

CommandReply api_purchase(CommandCall& call) {
  auto products = call.args.get<std::vector<std::string>>("productIds");
  if (!products) return products.error();
  auto key = call.args.text("idempotencyKey");
  if (!key) return key.error();
  auto discount = call.args.optional<std::string>("discountCode");
  if (!discount) return discount.error();
  // The key comes from the interface and travels in the body, so the resend after a token refresh
  // is the same order for the service, never a second one.
  nlohmann::json body = {{"idempotencyKey", *key}, {"productIds", *products}};
  // A field left blank is no code at all; a real code goes out with its blanks, as typed.
  if (*discount && !is_blank(**discount)) body["discountCode"] = **discount;
  return service_call(call, json_request("POST", api_url("/orders"), body), "purchase");
}

CommandReply api_claim_free(CommandCall& call) {
  auto product = call.args.text("productId");
  if (!product) return product.error();
  return service_call(
      call,
      json_request("POST", api_url("/entitlements/" + encode_path_segment(*product) + "/claim"),
                   nlohmann::json::object()),
      "claim");
}

CommandReply api_get_wallet(CommandCall& call) {
  return service_call(call, get_request(api_url("/wallet")), "wallet", FailureMapping::StatusOnly);
}

CommandReply api_get_wallet_transactions(CommandCall& call) {
  auto page = call.args.optional<std::uint32_t>("page");
  if (!page) return page.error();
  return service_call(
      call,
      get_request(api_url("/wallet/transactions"), {{"page", std::to_string(page->value_or(1))}}),
      "wallet transactions");
}

CommandReply api_get_wallet_transaction(CommandCall& call) {
  auto id = call.args.text("txnId");
  if (!id) return id.error();
  return service_call(call,
                      get_request(api_url("/wallet/transactions/" + encode_path_segment(*id))),
                      "wallet transaction");
}

CommandReply api_get_payment_code(CommandCall& call) {
  return service_call(call, get_request(api_url("/wallet/payment-code")), "payment-code",
                      FailureMapping::StatusOnly);
}

CommandReply api_donate(CommandCall& call) {
  auto amount = call.args.get<std::int64_t>("amount");
  if (!amount) return amount.error();
  // No bound here: the interface and the service set the limits of a donation. No idempotency key
  // either, so a donation whose reply is lost is not sent again.
  const nlohmann::json body = {{"amount", {{"amount", *amount}, {"currency", "IRT"}}}};
  return service_call(call, json_request("POST", api_url("/wallet/donate"), body), "donate");
}

}  // namespace mavlet
