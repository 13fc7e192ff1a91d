/*
 * Sends wallet requests to a sandbox object and checks the status, the balance and the order that
 * come back. Balances are compared with one read just before the change, so the tests don't depend
 * on the starting amount. One test writes a transaction straight into the sandbox's state and then
 * reads it back by request.
 */
#include "wallet.hpp"

#include <gtest/gtest.h>

#include "sandbox_test_support.hpp"

namespace mavlet::sandbox {
namespace {

using namespace testing;

// GoogleTest builds a new fixture for each test, so a top-up or donation in one test never shows
// in another.
class WalletService : public ::testing::Test {
 protected:
  std::unique_ptr<Sandbox> sandbox = new_sandbox();
  // Declared after `sandbox` because members are initialised in order and the token is asked of
  // that sandbox.
  std::string token = access_token(*sandbox);

  json get(const std::string& target) { return get_data(*sandbox, target, token); }
};

TEST_F(WalletService, PurchasesAndTheRefundCarryTheirOrders) {
  struct Row {
    std::string txn;
    json order_id;
    std::string status;
    std::string product;
  };
  // txn_2 and txn_7 both name ord_2201 and both expect "refunded": a detail shows the order's
  // present status.
  const Row rows[] = {
      {"txn_2", "ord_2201", "refunded", "gate-defence"},
      {"txn_3", nullptr, "", ""},
      {"txn_4", "ord_2403", "paid", "demo-game"},
      {"txn_7", "ord_2201", "refunded", "gate-defence"},
      {"txn_10", "ord_2505", "paid", "survival-isle"},
  };
  for (const Row& row : rows) {
    json detail = get("/api/v1/wallet/transactions/" + row.txn);
    EXPECT_EQ(detail["transaction"]["refId"], row.order_id) << row.txn;
    // A transaction without an order must give a JSON null, and there is nothing further to index.
    if (row.order_id.is_null()) {
      EXPECT_EQ(detail["order"], nullptr) << row.txn;
      continue;
    }
    EXPECT_EQ(detail["order"]["id"], row.order_id) << row.txn;
    EXPECT_EQ(detail["order"]["status"], row.status) << row.txn;
    EXPECT_EQ(detail["order"]["items"][0]["productId"], row.product) << row.txn;
    EXPECT_EQ(detail["order"]["items"][0]["refund"].is_object(), row.status == "refunded")
        << row.txn;
  }
}

TEST_F(WalletService, APaidTopUpCreditsTheWalletOfItsCode) {
  const std::string code = get("/api/v1/wallet/payment-code")["code"];
  const long long before = get("/api/v1/wallet")["balance"]["amount"];
  // No token is passed here: the code alone picks the wallet to credit.
  Response paid =
      call(*sandbox, "POST", "/_sandbox/wallet/topup", {{"code", code}, {"amount", 120000}});
  ASSERT_EQ(paid.status, 200) << paid.body;
  EXPECT_EQ(get("/api/v1/wallet")["balance"]["amount"], before + 120000);
  json newest = get("/api/v1/wallet/transactions?page=1")["items"][0];
  EXPECT_EQ(newest["type"], "credit");
  EXPECT_EQ(newest["reason"], "topup");
  EXPECT_EQ(newest["balanceAfter"]["amount"], before + 120000);

  Response unknown =
      call(*sandbox, "POST", "/_sandbox/wallet/topup", {{"code", "MVL-000000"}, {"amount", 1000}});
  EXPECT_EQ(unknown.status, 404);
}

TEST_F(WalletService, DonationsAreWholeThousandsFromOneThousand) {
  struct Row {
    long long amount;
    int status;
  };
  // 999 is below the minimum and 1500 is off the step; 0 and -1000 are multiples of 1000 yet still
  // refused.
  const Row rows[] = {{1000, 200}, {2000, 200}, {999, 422}, {1500, 422}, {0, 422}, {-1000, 422}};
  for (const Row& row : rows) {
    const long long before = get("/api/v1/wallet")["balance"]["amount"];
    Response donated = call(*sandbox, "POST", "/api/v1/wallet/donate",
                            {{"amount", {{"amount", row.amount}, {"currency", "IRT"}}}}, token);
    EXPECT_EQ(donated.status, row.status) << row.amount << ": " << donated.body;
    // A refused donation must leave the balance as it was.
    const long long spent = row.status == 200 ? row.amount : 0;
    EXPECT_EQ(get("/api/v1/wallet")["balance"]["amount"], before - spent) << row.amount;
  }
}

TEST_F(WalletService, AnOrderOfAnotherAccountIsNotShown) {
  // The refund of the demo account's order, asked for by someone whose transaction names it.
  const std::string other = access_token(*sandbox, kUnverifiedEmail);
  Wallet& wallet =
      sandbox->state.activity.store.wallets[sandbox->state.auth.by_email.at(kUnverifiedEmail)];
  wallet.transactions.push_back(
      {"txn_x", "credit", "refund", 1, "ord_2201", "", 1, "2025-01-01T00:00:00Z"});
  // Uses the other account's token, where get() would send the fixture's own.
  json detail = get_data(*sandbox, "/api/v1/wallet/transactions/txn_x", other);
  EXPECT_EQ(detail["order"], nullptr);
}

}  // namespace
}  // namespace mavlet::sandbox
