#include "store.hpp"

#include <algorithm>

#include "activity.hpp"
#include "auth.hpp"
#include "json_body.hpp"
#include "library.hpp"
#include "reply.hpp"

namespace mavlet::sandbox {
namespace {

using nlohmann::json;

struct DiscountCode {
  const char* code;
  const char* kind;  // "percent" or "fixed"
  long long value;
};

// Test data of the local service only.
const DiscountCode kCodes[] = {{"MAVLET20", "percent", 20}, {"WELCOME50K", "fixed", 50000}};

const DiscountCode* find_code(const std::string& code) {
  for (const DiscountCode& c : kCodes) {
    if (code == c.code) return &c;
  }
  return nullptr;
}

long long amount_off(const DiscountCode& code, long long total) {
  const long long off = std::string(code.kind) == "percent" ? total * code.value / 100 : code.value;
  return std::min(off, total);
}

json applied_json(const DiscountCode& code, long long total) {
  return {{"code", code.code},
          {"kind", code.kind},
          {"value", code.value},
          {"amountOff", money_json(amount_off(code, total))}};
}

Wallet& wallet_of(State& state, const Account& account) {
  auto [it, added] = state.activity.store.wallets.try_emplace(account.id);
  if (added) it->second.updated_at = iso_time(now_seconds(state));
  return it->second;
}

json transaction_json(const WalletTransactionRecord& t) {
  return {{"id", t.id},
          {"type", t.type},
          {"amount", money_json(t.amount)},
          {"reason", t.reason},
          {"refId", t.ref_id ? json(*t.ref_id) : json(nullptr)},
          {"note", t.note},
          {"balanceAfter", money_json(t.balance_after)},
          {"createdAt", t.created_at}};
}

json order_json(const State& state, const OrderRecord& order) {
  json items = json::array();
  long long line = 1;
  for (const OrderLine& l : order.lines) {
    const Product* p = find_product(state.catalog, l.product_id);
    items.push_back({{"id", order.id + "-" + std::to_string(line++)},
                     {"productId", l.product_id},
                     {"productTitle", p ? p->title : l.product_id},
                     {"productTitleEn", p ? json(p->title_en) : json(nullptr)},
                     {"amount", money_json(l.amount)},
                     {"refund", nullptr}});
  }
  return {{"id", order.id},
          {"amount", money_json(order.amount)},
          {"status", "paid"},
          {"source", "store"},
          {"createdAt", order.created_at},
          {"paidAt", order.created_at},
          {"items", std::move(items)}};
}

WalletTransactionRecord& record(State& state, Wallet& wallet, const std::string& type,
                                const std::string& reason, long long amount,
                                std::optional<std::string> ref, std::string note) {
  wallet.balance += type == "credit" ? amount : -amount;
  wallet.updated_at = iso_time(now_seconds(state));
  wallet.transactions.push_back({next_id("txn_", state.activity.store.next_id), type, reason,
                                 amount, std::move(ref), std::move(note), wallet.balance,
                                 wallet.updated_at});
  return wallet.transactions.back();
}

// The products of `productIds`: a non-empty list of known, distinct, purchasable ids.
Result<std::vector<const Product*>, Response> order_products(const State& state, const json& body) {
  const auto refused = [] { return validation_failed("productIds", "فهرست محصولات معتبر نیست."); };
  if (!body.contains("productIds") || !body["productIds"].is_array() ||
      body["productIds"].empty()) {
    return fail(refused());
  }
  std::vector<const Product*> products;
  for (const json& id : body["productIds"]) {
    if (!id.is_string()) return fail(refused());
    const Product* p = find_product(state.catalog, id.get<std::string>());
    if (!p) return fail(not_found("محصول پیدا نشد."));
    if (std::find(products.begin(), products.end(), p) != products.end()) {
      return fail(validation_failed("productIds", "یک محصول دو بار در سبد آمده است."));
    }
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

Result<const DiscountCode*, Response> known_code(const std::string& code, std::string_view field) {
  const DiscountCode* found = find_code(trim_unicode(code));
  if (!found) return fail(validation_failed(field, "کد تخفیف معتبر نیست."));
  return found;
}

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
  data["payable"] = money_json(total - amount_off(**discount, total));
  return ok(std::move(data));
}

Response purchase(State& state, const Request& request, const Account& account) {
  auto body = read_object_body(request);
  if (!body) return body.error();
  auto key = required_string(*body, "idempotencyKey");
  if (!key) return key.error();
  if (key->empty() || key->size() > 64) {
    return validation_failed("idempotencyKey", "کلید یکتایی سفارش معتبر نیست.");
  }
  StoreState& store = state.activity.store;
  for (const auto& [id, order] : store.orders) {
    if (order.owner != account.id || order.idempotency_key != *key) continue;
    if (order.request != *body) {
      return api_error(422, codes::validation_failed,
                       "این کلید یکتایی پیش\u200cتر برای سفارش دیگری به کار رفته است.",
                       {{"field", "idempotencyKey"}});
    }
    // The same request once more: the order that was placed, not a second charge.
    json entitlements = json::array();
    for (const OrderLine& l : order.lines) {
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
      for (const OrderLine& l : order.lines) total += l.amount;
      data["discount"] = applied_json(*find_code(*order.discount_code), total);
    }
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
  for (const Product* p : *products) {
    if (find_ownership(state, account.id, p->id)) {
      return api_error(409, "ALREADY_OWNED", "«" + p->title + "» را پیش\u200cتر خریده\u200cاید.",
                       {{"productId", p->id}});
    }
  }
  const long long total = total_of(*products);
  const long long payable = total - (discount ? amount_off(*discount, total) : 0);
  Wallet& wallet = wallet_of(state, account);
  if (wallet.balance < payable) {
    return api_error(402, "INSUFFICIENT_FUNDS", "موجودی کیف پول برای این خرید کافی نیست.",
                     {{"required", payable}, {"balance", wallet.balance}});
  }
  OrderRecord order;
  order.id = next_id("ord_", store.next_id);
  order.owner = account.id;
  order.idempotency_key = *key;
  order.request = *body;
  for (const Product* p : *products) order.lines.push_back({p->id, p->price});
  order.amount = payable;
  if (discount) order.discount_code = discount->code;
  order.created_at = iso_time(now_seconds(state));
  if (payable > 0) record(state, wallet, "debit", "purchase", payable, order.id, "خرید از فروشگاه");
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
  store.orders[order.id] = std::move(order);
  return ok(std::move(data), 201);
}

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
  if (const Ownership* owned = find_ownership(state, account.id, p->id)) {
    return api_error(409, "ALREADY_OWNED", "این فارسی\u200cساز در کتابخانه\u200cی شما هست.",
                     {{"purchasedAt", owned->acquired_at}});
  }
  const std::string at = iso_time(now_seconds(state));
  state.library.owned[account.id].push_back({p->id, at});
  return ok({{"productId", p->id}, {"owned", true}, {"purchasedAt", at}});
}

Response transactions(State& state, const Request& request, const Account& account) {
  auto page = query_integer(request, "page", 1, 1000000, std::nullopt);
  if (!page) return page.error();
  const Wallet& wallet = wallet_of(state, account);
  json items = json::array();
  // Newest first.
  const auto& all = wallet.transactions;
  const std::size_t begin = static_cast<std::size_t>((*page - 1) * kWalletPageSize);
  for (std::size_t i = begin; i < all.size() && i < begin + kWalletPageSize; ++i) {
    items.push_back(transaction_json(all[all.size() - 1 - i]));
  }
  return ok({{"items", std::move(items)},
             {"page", *page},
             {"pageSize", kWalletPageSize},
             {"total", all.size()}});
}

Response transaction(State& state, const Account& account, const std::string& id) {
  const Wallet& wallet = wallet_of(state, account);
  for (const WalletTransactionRecord& t : wallet.transactions) {
    if (t.id != id) continue;
    json order = nullptr;
    if (t.ref_id) {
      auto it = state.activity.store.orders.find(*t.ref_id);
      if (it != state.activity.store.orders.end()) order = order_json(state, it->second);
    }
    return ok({{"transaction", transaction_json(t)}, {"order", std::move(order)}});
  }
  return not_found("تراکنش پیدا نشد.");
}

Response donate(State& state, const Request& request, const Account& account) {
  auto body = read_object_body(request);
  if (!body) return body.error();
  if (!body->contains("amount") || !(*body)["amount"].is_object()) {
    return validation_failed("amount", "مبلغ معتبر نیست.");
  }
  const json& money = (*body)["amount"];
  if (money.size() != 2 || !money.contains("currency") || money["currency"] != "IRT") {
    return validation_failed("amount.currency", "واحد پول باید تومان (IRT) باشد.");
  }
  auto amount = required_integer(money, "amount", kMinDonation, 1000000000);
  if (!amount) {
    return validation_failed("amount.amount", "کمترین مبلغ حمایت ۱۰٬۰۰۰ تومان است.");
  }
  Wallet& wallet = wallet_of(state, account);
  if (wallet.balance < *amount) {
    return api_error(402, "INSUFFICIENT_FUNDS", "موجودی کیف پول برای این حمایت کافی نیست.",
                     {{"required", *amount}, {"balance", wallet.balance}});
  }
  const WalletTransactionRecord& t =
      record(state, wallet, "debit", "donation", *amount, std::nullopt, "حمایت از تیم ماولت");
  return ok({{"balance", money_json(wallet.balance)}, {"transaction", transaction_json(t)}});
}

// A code that names the account, as the bank transfer form expects: "MVL-" and six digits.
std::string payment_code(const Account& account) {
  unsigned long long hash = 1469598103934665603ULL;
  for (unsigned char c : account.id) hash = (hash ^ c) * 1099511628211ULL;
  std::string digits = std::to_string(100000 + hash % 900000);
  return "MVL-" + digits;
}

}  // namespace

void seed_store(State& state) {
  const Account* demo = find_account_by_email(state.auth, kDemoEmail);
  if (!demo) return;
  Wallet& wallet = state.activity.store.wallets[demo->id];
  long long& next = state.activity.store.next_id;
  const auto add = [&](const char* type, const char* reason, long long amount, const char* note,
                       const char* at) {
    wallet.balance += std::string(type) == "credit" ? amount : -amount;
    wallet.transactions.push_back(
        {next_id("txn_", next), type, reason, amount, std::nullopt, note, wallet.balance, at});
  };
  add("credit", "migration", 120000, "انتقال موجودی از حساب قدیمی", "2022-01-05T10:00:00Z");
  add("debit", "purchase", 35000, "خرید «دفاع از دروازه»", "2022-01-10T12:00:00Z");
  add("credit", "topup", 200000, "افزایش موجودی با کد پرداخت", "2023-12-28T09:30:00Z");
  add("debit", "purchase", 149000, "خرید «بازی نمونه»", "2024-03-20T14:05:00Z");
  add("credit", "topup", 300000, "افزایش موجودی با کد پرداخت", "2024-05-30T11:00:00Z");
  add("debit", "purchase", 130000, "خرید «کاوشگران کوهستان»", "2024-06-01T09:15:00Z");
  add("credit", "refund", 35000, "بازگشت وجه سفارش لغوشده", "2024-07-14T08:00:00Z");
  add("debit", "donation", 20000, "حمایت از تیم ماولت", "2024-09-01T19:00:00Z");
  add("credit", "topup", 500000, "افزایش موجودی با کد پرداخت", "2025-04-29T17:45:00Z");
  add("debit", "purchase", 210000, "خرید «جزیره\u200cی بقا»", "2025-05-01T20:30:00Z");
  add("credit", "adjustment", 5000, "جبران تأخیر انتشار", "2025-05-15T10:00:00Z");
  add("debit", "donation", 171000, "حمایت از تیم ماولت", "2025-05-20T21:00:00Z");
  wallet.updated_at = wallet.transactions.back().created_at;
}

void add_store_routes(Router& router, State& state) {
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
              return claim(state, r, a, p.at("productId"));
            }));
  add_route(
      router, "GET", "/api/v1/wallet",
      own([&state](const Request&, const Params&, const Account& a) {
        const Wallet& wallet = wallet_of(state, a);
        return ok({{"balance", money_json(wallet.balance)}, {"updatedAt", wallet.updated_at}});
      }));
  add_route(router, "GET", "/api/v1/wallet/transactions",
            own([&state](const Request& r, const Params&, const Account& a) {
              return transactions(state, r, a);
            }));
  add_route(router, "GET", "/api/v1/wallet/transactions/{txnId}",
            own([&state](const Request&, const Params& p, const Account& a) {
              return transaction(state, a, p.at("txnId"));
            }));
  add_route(router, "GET", "/api/v1/wallet/payment-code",
            own([](const Request&, const Params&, const Account& a) {
              return ok({{"code", payment_code(a)}});
            }));
  add_route(router, "POST", "/api/v1/wallet/donate",
            own([&state](const Request& r, const Params&, const Account& a) {
              return donate(state, r, a);
            }));
}

}  // namespace mavlet::sandbox
