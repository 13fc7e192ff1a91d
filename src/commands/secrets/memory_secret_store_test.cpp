#include "commands/secrets/memory_secret_store.hpp"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "testing/secret_store_contract.hpp"

namespace mavlet {
namespace {

using Op = MemorySecretStore::Op;
using Strings = std::vector<std::string>;

class MemorySecretStoreContract : public ::testing::TestWithParam<StoreContractCase> {};

TEST_P(MemorySecretStoreContract, Holds) {
  MemorySecretStore store;
  run_store_contract_case(
      {store, [&](std::string_view key,
                  std::string_view bytes) { store.put_raw(key, std::string(bytes)); }},
      GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, MemorySecretStoreContract,
                         ::testing::ValuesIn(secret_store_contract_cases()),
                         store_contract_case_name);

TEST(MemorySecretStoreTest, LogNamesOperationAndKeyButNoSecret) {
  MemorySecretStore store;
  ASSERT_TRUE(store.set(kAccessTokenKey, "tok-a").ok());
  ASSERT_TRUE(store.set(kRefreshTokenKey, "tok-r").ok());
  ASSERT_TRUE(store.get(kAccessTokenKey).ok());
  ASSERT_TRUE(store.remove(kAccessTokenKey).ok());
  ASSERT_FALSE(store.set(kRefreshTokenKey, "bad\xff").ok());  // refused calls are logged too
  EXPECT_EQ(store.log(), (Strings{"set access_token", "set refresh_token", "get access_token",
                                  "remove access_token", "set refresh_token"}));
  store.clear_log();
  EXPECT_TRUE(store.log().empty());
}

TEST(MemorySecretStoreTest, RawPutAndPeekStayOutOfTheLog) {
  MemorySecretStore store;
  store.put_raw(kAccessTokenKey, "\xff");
  EXPECT_EQ(store.peek(kAccessTokenKey), "\xff");
  EXPECT_EQ(store.peek(kRefreshTokenKey), std::nullopt);
  EXPECT_TRUE(store.log().empty());
}

TEST(MemorySecretStoreTest, SecondWriteFailsWhenArmedAndChangesNothing) {
  MemorySecretStore store;
  store.fail_on(Op::Set, kRefreshTokenKey, 2);
  ASSERT_TRUE(store.set(kAccessTokenKey, "a-1").ok());  // other key: not counted
  ASSERT_TRUE(store.set(kRefreshTokenKey, "r-1").ok());
  const auto second = store.set(kRefreshTokenKey, "r-2");
  ASSERT_FALSE(second.ok());
  EXPECT_EQ(second.error().kind(), AppError::Kind::SecureStore);
  EXPECT_EQ(store.peek(kRefreshTokenKey), "r-1");
  // The failure was spent: the third write goes through.
  EXPECT_TRUE(store.set(kRefreshTokenKey, "r-3").ok());
  EXPECT_EQ(store.peek(kRefreshTokenKey), "r-3");
}

TEST(MemorySecretStoreTest, ArmedFailuresHitTheirOwnOperationAndKey) {
  struct Case {
    Op op;
    std::string_view key;
  };
  for (const Case c : {Case{Op::Get, kAccessTokenKey}, Case{Op::Set, kAccessTokenKey},
                       Case{Op::Remove, kRefreshTokenKey}}) {
    MemorySecretStore store;
    store.put_raw(kAccessTokenKey, "a");
    store.put_raw(kRefreshTokenKey, "r");
    store.fail_on(c.op, c.key);
    const bool get_ok = store.get(kAccessTokenKey).ok();
    const bool set_ok = store.set(kAccessTokenKey, "a-2").ok();
    const bool remove_ok = store.remove(kRefreshTokenKey).ok();
    EXPECT_EQ(get_ok, c.op != Op::Get);
    EXPECT_EQ(set_ok, c.op != Op::Set);
    EXPECT_EQ(remove_ok, c.op != Op::Remove);
    EXPECT_EQ(store.peek(kAccessTokenKey), c.op == Op::Set ? "a" : "a-2");
    EXPECT_EQ(store.peek(kRefreshTokenKey),
              c.op == Op::Remove ? std::optional<std::string>("r") : std::nullopt);
  }
}

TEST(MemorySecretStoreTest, TwoFailuresArmedForOneCallCountIndependently) {
  MemorySecretStore store;
  store.fail_on(Op::Get, kAccessTokenKey, 1);
  store.fail_on(Op::Get, kAccessTokenKey, 3);
  std::vector<bool> answers;
  for (int i = 0; i < 4; ++i) answers.push_back(store.get(kAccessTokenKey).ok());
  EXPECT_EQ(answers, (std::vector<bool>{false, true, false, true}));
}

TEST(MemorySecretStoreTest, ClosedGateHoldsTheCallUntilOpened) {
  MemorySecretStore store;
  ASSERT_TRUE(store.set(kAccessTokenKey, "old").ok());
  store.close_gate(Op::Set, kAccessTokenKey);

  auto writer = std::async(std::launch::async, [&] { return store.set(kAccessTokenKey, "new"); });
  ASSERT_TRUE(store.await_held(Op::Set, kAccessTokenKey, 1));
  // Held after being logged and before it changed anything; other calls pass meanwhile.
  EXPECT_EQ(store.peek(kAccessTokenKey), "old");
  ASSERT_TRUE(store.set(kRefreshTokenKey, "r").ok());
  const auto read = store.get(kAccessTokenKey);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(*read, "old");

  store.open_gate(Op::Set, kAccessTokenKey);
  EXPECT_TRUE(writer.get().ok());
  EXPECT_EQ(store.peek(kAccessTokenKey), "new");
  EXPECT_EQ(store.log(), (Strings{"set access_token", "set access_token", "set refresh_token",
                                  "get access_token"}));
}

TEST(MemorySecretStoreTest, GateHoldsEveryCallerAndReleasesThemAll) {
  MemorySecretStore store;
  store.close_gate(Op::Get, kAccessTokenKey);
  std::vector<std::future<bool>> readers;
  for (int i = 0; i < 3; ++i) {
    readers.push_back(
        std::async(std::launch::async, [&] { return store.get(kAccessTokenKey).ok(); }));
  }
  ASSERT_TRUE(store.await_held(Op::Get, kAccessTokenKey, 3));
  store.open_gate(Op::Get, kAccessTokenKey);
  for (auto& reader : readers) EXPECT_TRUE(reader.get());
}

TEST(MemorySecretStoreTest, AwaitHeldGivesUpWhenNobodyArrives) {
  MemorySecretStore store;
  store.close_gate(Op::Remove, kRefreshTokenKey);
  EXPECT_FALSE(store.await_held(Op::Remove, kRefreshTokenKey, 1, std::chrono::milliseconds(20)));
}

TEST(MemorySecretStoreTest, ConcurrentCallersSeeWholeSecrets) {
  MemorySecretStore store;
  const std::string a(1000, 'a');
  const std::string b(1000, 'b');
  std::atomic<bool> torn = false;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        if (t % 2 == 0) {
          (void)store.set(kAccessTokenKey, (i + t) % 2 ? a : b);
        } else if (const auto read = store.get(kAccessTokenKey); read.ok() && read->has_value()) {
          if (**read != a && **read != b) torn = true;
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_FALSE(torn);
  EXPECT_EQ(store.log().size(), 800u);
}

}  // namespace
}  // namespace mavlet
