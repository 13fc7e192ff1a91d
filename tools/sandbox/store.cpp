/*
 * Serves the shop: a discount preview, a purchase paid from the wallet, and the claim of a free
 * product. Each handler validates the body, looks the products up in the catalogue and answers
 * with a refusal or the data envelope. A purchase touches the wallet, the library and the stored
 * orders, and relies on the lock that handle holds for the whole request. order_json is the shared
 * view of a stored order.
 */
#include "store.hpp"

#include <algorithm>

#include "activity.hpp"
#include "auth.hpp"
#include "json_body.hpp"
#include "library.hpp"
#include "reply.hpp"
#include "wallet.hpp"

namespace mavlet::sandbox {
namespace {

using nlohmann::json;

struct DiscountCode {
  const char* code;
  const char* kind;  // "percent" or "fixed"
  // A percentage for "percent", an amount of money for "fixed".
  long long value;
};

// Test data of the local service only.
const DiscountCode kCodes[] = {{"MAVLET20", "percent", 20}, {"WELCOME50K", "fixed", 50000}};

// Compares exactly, letter case included; null when the code is unknown.
const DiscountCode* find_code(const std::string& code) {
  for (const DiscountCode& c : kCodes) {
    if (code == c.code) return &c;
  }
  return nullptr;
}

long long amount_off(const DiscountCode& code, long long total) {
  // Integer division drops the fraction: 20 percent of 99999 is 19999. The cap below keeps a fixed
  // 50000 on a total of 30000 down to 30000, so the sum to pay does not fall under zero.
  const long long off = std::string(code.kind) == "percent" ? total * code.value / 100 : code.value;
  return std::min(off, total);
}

// total is the sum before the discount.
json applied_json(const DiscountCode& code, long long total) {
  return {{"code", code.code},
          {"kind", code.kind},
          {"value", code.value},
          {"amountOff", money_json(amount_off(code, total))}};
}

}  // namespace

// The amount of a line is the price before any discount, while the order's amount is what was
// paid. Two lines at 100000 with 20 percent off show 100000 each under an order of 160000.
json order_json(const State& state, const OrderRecord& order) {
  json items = json::array();
  long long line = 1;
  for (const OrderLine& l : order.lines) {
    // A product missing from the catalogue does not break the order: its id serves as the title
    // and the English title is null.
    const Product* p = find_product(state.catalog, l.product_id);
    json refund = nullptr;
    // A refund is recorded for the order as a whole, so it shows on each line; until then the
    // member is null.
    if (order.refunded_at) {
      refund = {{"refundedAt", *order.refunded_at},
                {"amount", money_json(l.amount)},
                {"accessRevoked", false}};
    }
    items.push_back({{"id", order.id + "-" + std::to_string(line++)},
                     {"productId", l.product_id},
                     {"productTitle", p ? p->title : l.product_id},
                     {"productTitleEn", p ? json(p->title_en) : json(nullptr)},
                     {"amount", money_json(l.amount)},
                     {"refund", std::move(refund)}});
  }
  return {{"id", order.id},
          {"amount", money_json(order.amount)},
          {"status", order.status},
          {"source", "store"},
          {"createdAt", order.created_at},
          {"paidAt", order.created_at},
          {"items", std::move(items)}};
}

namespace {

// The products of `productIds`: a non-empty list of known, distinct, purchasable ids.
Result<std::vector<const Product*>, Response> order_products(const State& state, const json& body) {
  const auto refused = [] { return validation_failed("productIds", "فهرست محصولات معتبر نیست."); };
  if (!body.contains("productIds") || !body["productIds"].is_array() ||
      body["productIds"].empty()) {
    return fail(refused());
  }
  std::vector<const Product*> products;
  // The first bad entry refuses the whole list. The result keeps the order of the request, which
  // becomes the order of the lines.
  for (const json& id : body["productIds"]) {
    if (!id.is_string()) return fail(refused());
    const Product* p = find_product(state.catalog, id.get<std::string>());
    if (!p) return fail(not_found("محصول پیدا نشد."));
    if (std::find(products.begin(), products.end(), p) != products.end()) {
      return fail(validation_failed("productIds", "یک محصول دو بار در سبد آمده است."));
    }
    // A product that is not out yet can be bought if it takes pre-orders.
    if (p->coming_soon && !p->pre_order) {
      return fail(validation_failed("productIds", "این محصول هنوز فروخته نمی\u200cشود."));
    }
    products.push_back(p);
  }
  return products;
}

long long total_of(const std::vector<const Product*>& products) {
  long long total = 0;
  for (const Product* p : products) total += p->price;
  return total;
}

// field is the member the client sent the code in, "code" for a preview and "discountCode" for a
// purchase, so that the refusal names the right one. White space around the code is ignored.
Result<const DiscountCode*, Response> known_code(const std::string& code, std::string_view field) {
  const DiscountCode* found = find_code(trim_unicode(code));
  if (!found) return fail(validation_failed(field, "کد تخفیف معتبر نیست."));
  return found;
}

// Works out the price without placing an order. The account is not used, so products already owned
// and a low balance come to light at the purchase.
Response preview(State& state, const Request& request, const Account&) {
  auto body = read_object_body(request);
  if (!body) return body.error();
  auto code = required_string(*body, "code");
  if (!code) return code.error();
  auto products = order_products(state, *body);
  if (!products) return products.error();
  auto discount = known_code(*code, "code");
  if (!discount) return discount.error();
  const long long total = total_of(*products);
  json data = applied_json(**discount, total);
  data["total"] = money_json(total);
  // With MAVLET20 a total of 200000 gives 40000 off and 160000 to pay.
  data["payable"] = money_json(total - amount_off(**discount, total));
  return ok(std::move(data));
}

// Places an order once per account and idempotency key. The refusals all come before the debit,
// the new ownership and the stored order, so a refused purchase leaves no half-made order behind.
Response purchase(State& state, const Request& request, const Account& account) {
  auto body = read_object_body(request);
  if (!body) return body.error();
  auto key = required_string(*body, "idempotencyKey");
  if (!key) return key.error();
  // The limit counts bytes, not letters.
  if (key->empty() || key->size() > 64) {
    return validation_failed("idempotencyKey", "کلید یکتایی سفارش معتبر نیست.");
  }
  StoreState& store = state.activity.store;
  for (const auto& [id, order] : store.orders) {
    // Keys belong to an account, so two accounts may use the same one.
    if (order.owner != account.id || order.idempotency_key != *key) continue;
    // Compares the parsed bodies: spacing and the order of members make no difference, but the
    // same products listed in another order do.
    if (order.request != *body) {
      return api_error(422, codes::validation_failed,
                       "این کلید یکتایی پیش\u200cتر برای سفارش دیگری به کار رفته است.",
                       {{"field", "idempotencyKey"}});
    }
    // The same request once more: the order that was placed, not a second charge.
    json entitlements = json::array();
    for (const OrderLine& l : order.lines) {
      // Looked up afresh, so a repeat reports what the account owns now and not what it owned when
      // the order was placed.
      const Ownership* owned = find_ownership(state, account.id, l.product_id);
      entitlements.push_back({{"productId", l.product_id},
                              {"owned", owned != nullptr},
                              {"purchasedAt", owned ? json(owned->acquired_at) : json(nullptr)}});
    }
    json data = {{"order", order_json(state, order)},
                 {"entitlements", std::move(entitlements)},
                 {"walletBalance", money_json(wallet_of(state, account).balance)}};
    if (order.discount_code) {
      long long total = 0;
      // The order's amount already has the discount taken off, so the full total is added up again
      // from the lines.
      for (const OrderLine& l : order.lines) total += l.amount;
      // purchase stores the code as the table spells it, not as the client typed it, so the lookup
      // finds it again.
      data["discount"] = applied_json(*find_code(*order.discount_code), total);
    }
    // A repeat answers 200, a newly placed order 201.
    return ok(std::move(data));
  }
  auto products = order_products(state, *body);
  if (!products) return products.error();
  const DiscountCode* discount = nullptr;
  if (body->contains("discountCode")) {
    auto code = required_string(*body, "discountCode");
    if (!code) return code.error();
    auto found = known_code(*code, "discountCode");
    if (!found) return found.error();
    discount = *found;
  }
  // One product already owned refuses the whole order; the reply names the first such product.
  for (const Product* p : *products) {
    if (find_ownership(state, account.id, p->id)) {
      return api_error(409, "ALREADY_OWNED", "«" + p->title + "» را پیش\u200cتر خریده\u200cاید.",
                       {{"productId", p->id}});
    }
  }
  const long long total = total_of(*products);
  const long long payable = total - (discount ? amount_off(*discount, total) : 0);
  // Held by reference because the reply reads the balance from it after record_transaction has
  // been given the wallet.
  Wallet& wallet = wallet_of(state, account);
  // A balance equal to the price is enough.
  if (wallet.balance < payable) {
    return api_error(402, "INSUFFICIENT_FUNDS", "موجودی کیف پول برای این خرید کافی نیست.",
                     {{"required", payable}, {"balance", wallet.balance}});
  }
  OrderRecord order;
  order.id = next_id("ord_", store.next_id);
  order.owner = account.id;
  order.idempotency_key = *key;
  order.request = *body;
  // Copies the price, so that the order does not depend on a later look into the catalogue.
  for (const Product* p : *products) order.lines.push_back({p->id, p->price});
  order.amount = payable;
  if (discount) order.discount_code = discount->code;
  // Taken once, so that the order and the ownership records carry the same time.
  order.created_at = iso_time(now_seconds(state));
  // An order that costs nothing, through free products or a discount that covers the total, leaves
  // no entry in the wallet.
  if (payable > 0)
    record_transaction(state, wallet, "debit", "purchase", payable, order.id, "خرید از فروشگاه");
  json entitlements = json::array();
  for (const Product* p : *products) {
    state.library.owned[account.id].push_back({p->id, order.created_at});
    entitlements.push_back(
        {{"productId", p->id}, {"owned", true}, {"purchasedAt", order.created_at}});
  }
  json data = {{"order", order_json(state, order)},
               {"entitlements", std::move(entitlements)},
               {"walletBalance", money_json(wallet.balance)}};
  if (discount) data["discount"] = applied_json(*discount, total);
  // Comes after the last use of order, whose contents are moved away here. The id is still intact
  // as the key, since std::move alone changes nothing.
  store.orders[order.id] = std::move(order);
  return ok(std::move(data), 201);
}

// Adds a free product to the library without an order or a wallet entry. The body has to be an
// empty object.
Response claim(State& state, const Request& request, const Account& account,
               const std::string& product_id) {
  auto body = read_object_body(request);
  if (!body) return body.error();
  if (!body->empty())
    return validation_failed("body", "این درخواست بدنه\u200cی خالی می\u200cخواهد.");
  const Product* p = find_product(state.catalog, product_id);
  if (!p) return not_found("محصول پیدا نشد.");
  if (p->price != 0) {
    return api_error(403, codes::forbidden, "این فارسی\u200cساز رایگان نیست.");
  }
  // Unlike a repeated purchase, a repeated claim is refused, with the time of the first
  // acquisition in the details.
  if (const Ownership* owned = find_ownership(state, account.id, p->id)) {
    return api_error(409, "ALREADY_OWNED", "این فارسی\u200cساز در کتابخانه\u200cی شما هست.",
                     {{"purchasedAt", owned->acquired_at}});
  }
  const std::string at = iso_time(now_seconds(state));
  state.library.owned[account.id].push_back({p->id, at});
  return ok({{"productId", p->id}, {"owned", true}, {"purchasedAt", at}});
}

}  // namespace

void add_store_routes(Router& router, State& state) {
  // Wraps a handler in signed_in, which supplies the Account. The handlers keep a reference to
  // state, so it has to outlive the router and stay at its address.
  const auto own = [&state](auto handler) { return signed_in(state, handler); };
  add_route(router, "POST", "/api/v1/orders/discount/preview",
            own([&state](const Request& r, const Params&, const Account& a) {
              return preview(state, r, a);
            }));
  add_route(router, "POST", "/api/v1/orders",
            own([&state](const Request& r, const Params&, const Account& a) {
              return purchase(state, r, a);
            }));
  add_route(router, "POST", "/api/v1/entitlements/{productId}/claim",
            own([&state](const Request& r, const Params& p, const Account& a) {
              // The name has to match the one in the pattern above, as at throws for a missing
              // key.
              return claim(state, r, a, p.at("productId"));
            }));
}

}  // namespace mavlet::sandbox
