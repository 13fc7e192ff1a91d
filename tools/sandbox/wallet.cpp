/*
 * Keeps each account's balance together with the list of transactions that led to it, and serves
 * both over HTTP. Changes made by requests go through `record_transaction`, which moves the
 * balance and appends the matching record in one step, so the last record's balance is the
 * wallet's own. Handlers check their input before they touch the wallet. The demo history is
 * written directly instead, because it needs fixed dates.
 */
#include "wallet.hpp"

#include "activity.hpp"
#include "auth.hpp"
#include "json_body.hpp"
#include "reply.hpp"
#include "store.hpp"

namespace mavlet::sandbox {

// Makes an empty wallet on first use, so even a plain read can add one. An existing wallet is left
// as it is, and the reference points into the state, not to a copy.
Wallet& wallet_of(State& state, const Account& account) {
  auto [it, added] = state.activity.store.wallets.try_emplace(account.id);
  if (added) it->second.updated_at = iso_time(now_seconds(state));
  return it->second;
}

// `amount` is given without a sign; `type` decides the direction, and anything other than "credit"
// is taken off. Funds are not checked here, so a caller that debits must do that first, as
// `donate` does.
WalletTransactionRecord& record_transaction(State& state, Wallet& wallet, const std::string& type,
                                            const std::string& reason, long long amount,
                                            std::optional<std::string> ref, std::string note) {
  wallet.balance += type == "credit" ? amount : -amount;
  wallet.updated_at = iso_time(now_seconds(state));
  // The balance has already moved, so the record stores the balance after the transaction.
  wallet.transactions.push_back({next_id("txn_", state.activity.store.next_id), type, reason,
                                 amount, std::move(ref), std::move(note), wallet.balance,
                                 wallet.updated_at});
  return wallet.transactions.back();
}

namespace {

using nlohmann::json;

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

Response transactions(State& state, const Request& request, const Account& account) {
  auto page = query_integer(request, "page", 1, 1000000, std::nullopt);
  if (!page) return page.error();
  const Wallet& wallet = wallet_of(state, account);
  json items = json::array();
  // Newest first.
  const auto& all = wallet.transactions;
  // Records are stored oldest first and read from the back: with 12 of them, i = 0 reads index 11.
  // A page past the end gives an empty list, still with the true total.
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
  // Only the caller's own wallet is searched, so another account's transaction id gets the same
  // answer as an unknown one.
  for (const WalletTransactionRecord& t : wallet.transactions) {
    if (t.id != id) continue;
    // Stays null when the transaction names no order, or when that order is gone or belongs to
    // another account.
    json order = nullptr;
    if (t.ref_id) {
      auto it = state.activity.store.orders.find(*t.ref_id);
      if (it != state.activity.store.orders.end() && it->second.owner == account.id) {
        order = order_json(state, it->second);
      }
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
  // Exactly two members, one being the currency and the other the amount read below, so an object
  // with anything extra is refused.
  if (money.size() != 2 || !money.contains("currency") || money["currency"] != "IRT") {
    return validation_failed("amount.currency", "واحد پول باید تومان (IRT) باشد.");
  }
  // The step is both the smallest donation and the unit that the amount must be a multiple of.
  auto amount = required_integer(money, "amount", kDonationStep, 1000000000);
  if (!amount || *amount % kDonationStep != 0) {
    return validation_failed("amount.amount",
                             "مبلغ حمایت باید حداقل ۱٬۰۰۰ تومان و مضربی از آن باشد.");
  }
  Wallet& wallet = wallet_of(state, account);
  // A donation equal to the balance passes and leaves 0. The reply to a larger one gives both
  // figures, and nothing is recorded.
  if (wallet.balance < *amount) {
    return api_error(402, "INSUFFICIENT_FUNDS", "موجودی کیف پول برای این حمایت کافی نیست.",
                     {{"required", *amount}, {"balance", wallet.balance}});
  }
  const WalletTransactionRecord& t = record_transaction(state, wallet, "debit", "donation", *amount,
                                                        std::nullopt, "حمایت از تیم ماولت");
  return ok({{"balance", money_json(wallet.balance)}, {"transaction", transaction_json(t)}});
}

// A code that names the account, as the bank transfer form expects: "MVL-" and six digits.
std::string payment_code(const Account& account) {
  // The code is worked out from the account id alone, so it needs no storage and stays the same
  // for as long as the id does. Overflow in the unsigned multiplication wraps around, which the
  // language defines.
  unsigned long long hash = 1469598103934665603ULL;
  for (unsigned char c : account.id) hash = (hash ^ c) * 1099511628211ULL;
  // The remainder lies between 0 and 899999, so the sum lies between 100000 and 999999 and has six
  // digits without padding: a remainder of 42 gives "MVL-100042".
  std::string digits = std::to_string(100000 + hash % 900000);
  return "MVL-" + digits;
}

// What the outside payment page does once a top-up is paid: the account named by its payment
// code is credited. Outside the API: only the launcher's tests and demos pay this way.
Response paid_top_up(State& state, const Request& request) {
  auto body = read_object_body(request);
  if (!body) return body.error();
  auto code = required_string(*body, "code");
  if (!code) return code.error();
  auto amount = required_integer(*body, "amount", 1, 1000000000);
  if (!amount) return amount.error();
  for (const auto& [id, account] : state.auth.accounts) {
    // Codes are not stored, so each account's code is computed anew until one matches.
    if (payment_code(account) != *code) continue;
    Wallet& wallet = wallet_of(state, account);
    record_transaction(state, wallet, "credit", "topup", *amount, std::nullopt,
                       "افزایش موجودی با کد پرداخت");
    return ok({{"balance", money_json(wallet.balance)}});
  }
  return not_found("کد پرداخت پیدا نشد.");
}

// Test data of the local service only: the demo wallet's history. Purchases and the refund name
// their orders, which are made here as well under ids of their own, so that the numbering of
// the transactions does not depend on them.
void seed_demo_wallet(State& state, const Account& demo) {
  StoreState& store = state.activity.store;
  // Expects to run once on a fresh state: a second run would overwrite the orders but append the
  // whole history again.
  Wallet& wallet = store.wallets[demo.id];
  // Stores a paid order of a single product and returns its id in the form that `add` takes as a
  // reference, so the call can stand inside the argument list.
  const auto order = [&](const char* id, const char* product, long long amount, const char* at) {
    OrderRecord o;
    o.id = id;
    o.owner = demo.id;
    o.idempotency_key = std::string("seed-") + id;
    o.lines = {{product, amount}};
    o.amount = amount;
    o.created_at = at;
    store.orders[o.id] = o;
    return std::optional<std::string>(o.id);
  };
  // Does the same sums as `record_transaction` but takes the date as given, where that one would
  // stamp the present time. Calls must be in order of date, because the listing relies on the
  // order of insertion.
  const auto add = [&](const char* type, const char* reason, long long amount,
                       std::optional<std::string> ref, const char* note, const char* at) {
    wallet.balance += std::string(type) == "credit" ? amount : -amount;
    wallet.transactions.push_back({next_id("txn_", store.next_id), type, reason, amount,
                                   std::move(ref), note, wallet.balance, at});
  };
  // Kept in a variable because two transactions name this order, the purchase and the later
  // refund.
  const auto gate = order("ord_2201", "gate-defence", 35000, "2022-01-10T12:00:00Z");
  add("credit", "migration", 120000, std::nullopt, "انتقال موجودی از حساب قدیمی",
      "2022-01-05T10:00:00Z");
  add("debit", "purchase", 35000, gate, "خرید «نگهبانان دروازه»", "2022-01-10T12:00:00Z");
  add("credit", "topup", 200000, std::nullopt, "افزایش موجودی با کد پرداخت",
      "2023-12-28T09:30:00Z");
  add("debit", "purchase", 149000, order("ord_2403", "demo-game", 149000, "2024-03-20T14:05:00Z"),
      "خرید «افسانه\u200cی البرز»", "2024-03-20T14:05:00Z");
  add("credit", "topup", 300000, std::nullopt, "افزایش موجودی با کد پرداخت",
      "2024-05-30T11:00:00Z");
  add("debit", "purchase", 130000,
      order("ord_2406", "mountain-explorers", 130000, "2024-06-01T09:15:00Z"),
      "خرید «کاوشگران قله»", "2024-06-01T09:15:00Z");
  // A goodwill refund of the first order: the money came back, the localisation stayed.
  store.orders[*gate].status = "refunded";
  // The order and the wallet are changed separately: these fields mark the order, and the credit
  // below returns the 35000, taking the balance from 306000 to 341000.
  store.orders[*gate].refunded_at = "2024-07-14T08:00:00Z";
  add("credit", "refund", 35000, gate, "بازگشت وجه سفارش «نگهبانان دروازه»",
      "2024-07-14T08:00:00Z");
  add("debit", "donation", 20000, std::nullopt, "حمایت از تیم ماولت", "2024-09-01T19:00:00Z");
  add("credit", "topup", 500000, std::nullopt, "افزایش موجودی با کد پرداخت",
      "2025-04-29T17:45:00Z");
  add("debit", "purchase", 210000,
      order("ord_2505", "survival-isle", 210000, "2025-05-01T20:30:00Z"),
      "خرید «جزیره\u200cی اخگر»", "2025-05-01T20:30:00Z");
  add("credit", "adjustment", 5000, std::nullopt, "جبران تأخیر انتشار", "2025-05-15T10:00:00Z");
  // The last entry brings the balance from 616000 down to 445000.
  add("debit", "donation", 171000, std::nullopt, "حمایت از تیم ماولت", "2025-05-20T21:00:00Z");
  // Takes the date of the newest entry, so the wallet does not look as if it had changed when the
  // service started.
  wallet.updated_at = wallet.transactions.back().created_at;
}

}  // namespace

void seed_wallet(State& state) {
  // Without a demo account nothing is seeded, so the accounts must be in place before this is
  // called.
  if (const Account* demo = find_account_by_email(state.auth, kDemoEmail)) {
    seed_demo_wallet(state, *demo);
  }
}

void add_wallet_routes(Router& router, State& state) {
  // Wraps a handler so that it receives the signed-in account. The handlers hold `state` by
  // reference, so it must outlive the router.
  const auto own = [&state](auto handler) { return signed_in(state, handler); };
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
  // Registered without `own`: the payer has no session here, and the account is found through the
  // code in the body.
  add_route(router, "POST", "/_sandbox/wallet/topup",
            [&state](const Request& r, const Params&) { return paid_top_up(state, r); });
}

}  // namespace mavlet::sandbox
