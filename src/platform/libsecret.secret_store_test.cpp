// Runs against a real Secret Service. Each ctest entry starts the binary inside a session of its
// own (tests/testing/with-secret-service.sh) and picks the suites that fit that session; a suite
// run anywhere else skips itself, so the developer's own keyring is never touched.

#include "platform/libsecret.secret_store.hpp"

#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "testing/secret_store_contract.hpp"

namespace mavlet {
namespace {

// The variable is unset in an ordinary run. getenv then returns null, and the null check answers
// false before a std::string is built from it, so such a run matches no mode and each test skips
// before it calls the store.
bool session_is(const char* mode) {
  const char* actual = std::getenv("MAVLET_TEST_SECRET_SERVICE");
  return actual && std::string(actual) == mode;
}

std::string needs(const char* mode) {
  return std::string("needs MAVLET_TEST_SECRET_SERVICE=") + mode +
         "; ctest starts it through with-secret-service.sh";
}

// The item form as another client sees it, written out again here rather than taken from the
// store: a change to the store's schema must fail these tests, since later installations read
// what earlier ones wrote.
const SecretSchema& schema_of_items() {
  // Built once on first use, which C++ makes thread-safe, and kept for the whole run, so the
  // returned reference and the pointer passed to libsecret stay valid.
  static const SecretSchema schema = [] {
    // The braces zero the whole struct. The attribute after "username" therefore has a null name,
    // which is how libsecret finds the end of the list.
    SecretSchema s{};
    s.name = "ir.mavlet.launcher";
    // With no flags, a search also matches on the schema name, so items_of finds only items that
    // carry this name as well as the two attributes.
    s.flags = SECRET_SCHEMA_NONE;
    s.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
    s.attributes[1] = {"username", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return s;
  }();
  return schema;
}

// One overload per type, so Owned picks the right release call from the pointer's type. unique_ptr
// never calls a deleter on null, so a null result needs no check.
struct Freer {
  void operator()(GError* error) const { g_error_free(error); }
  void operator()(gchar* text) const { g_free(text); }
  void operator()(GHashTable* table) const { g_hash_table_unref(table); }
  // An owned list also owns one reference to each item: freeing it drops both, so an item taken
  // from it must not be used after the list is gone. An empty GList is a null pointer, which
  // g_list_length counts as 0.
  void operator()(GList* items) const { g_list_free_full(items, g_object_unref); }
  void operator()(SecretValue* value) const { secret_value_unref(value); }
  void operator()(SecretService* service) const { g_object_unref(service); }
  void operator()(SecretCollection* collection) const { g_object_unref(collection); }
};
template <class T>
using Owned = std::unique_ptr<T, Freer>;

// Accepts null because some assertions build their failure text from a null result without knowing
// that an error was set.
std::string message_of(GError* error) {
  return error ? error->message : "no error";
}

// The process-wide service the store uses too. Never with SECRET_SERVICE_LOAD_COLLECTIONS: the
// store would then get its items from a cache whose Locked flags nothing refreshes.
Owned<SecretService> service() {
  // GLib calls need this to be null on entry; a failing call allocates the error and the caller
  // frees it. The message is read before g_error_free, as it belongs to the error.
  GError* error = nullptr;
  Owned<SecretService> service(
      secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error));
  EXPECT_EQ(error, nullptr) << message_of(error);
  if (error) g_error_free(error);
  return service;
}

// The argument list ends at the nullptr, and each name must belong to the schema. The key is
// copied into a std::string because a string_view need not end in a NUL; the copy lives until the
// call returns, and the table holds its own strings.
Owned<GHashTable> attributes_of(std::string_view key) {
  return Owned<GHashTable>(secret_attributes_build(&schema_of_items(), "service",
                                                   "ir.mavlet.launcher", "username",
                                                   std::string(key).c_str(), nullptr));
}

// Writes raw bytes under `key` past the store, the way another program could.
void plant(std::string_view key, std::string_view bytes,
           const char* collection = SECRET_COLLECTION_DEFAULT) {
  // The value takes over the g_strndup copy and releases it with g_free. The length is passed on
  // its own, so nothing here checks that the bytes are valid UTF-8.
  const Owned<SecretValue> value(secret_value_new_full(g_strndup(bytes.data(), bytes.size()),
                                                       static_cast<gssize>(bytes.size()),
                                                       "text/plain", g_free));
  GError* error = nullptr;
  const std::string label = "ir.mavlet.launcher/" + std::string(key);
  // Storing with the same attributes in the same collection replaces the item there; a copy in
  // another collection is left alone.
  secret_service_store_sync(service().get(), &schema_of_items(), attributes_of(key).get(),
                            collection, label.c_str(), value.get(), nullptr, &error);
  EXPECT_EQ(error, nullptr) << message_of(error);
  if (error) g_error_free(error);
}

// Every item of `key`, locked or not, without unlocking anything.
Owned<GList> items_of(std::string_view key, bool load_secrets = false) {
  GError* error = nullptr;
  // Without SECRET_SEARCH_ALL libsecret returns a single match, and the tests that count items
  // could not see a duplicate. Joining the flags gives an int, hence the cast back to the enum in
  // the call.
  const int flags = SECRET_SEARCH_ALL | (load_secrets ? SECRET_SEARCH_LOAD_SECRETS : 0);
  Owned<GList> items(
      secret_service_search_sync(service().get(), &schema_of_items(), attributes_of(key).get(),
                                 static_cast<SecretSearchFlags>(flags), nullptr, &error));
  EXPECT_EQ(error, nullptr) << message_of(error);
  if (error) g_error_free(error);
  return items;
}

// The item is borrowed from the list, which must outlive it. An index past the end gives null, so
// callers assert the length first.
SecretItem* item_at(GList* items, guint index) {
  return static_cast<SecretItem*>(g_list_nth_data(items, index));
}

std::string object_path(gpointer proxy) {
  return g_dbus_proxy_get_object_path(static_cast<GDBusProxy*>(proxy));
}

// Copies the table into an ordered map, so that a whole attribute set is compared at once and an
// extra or missing entry fails too. The strings belong to the table and are copied before it is
// released.
std::map<std::string, std::string> attribute_map(SecretItem* item) {
  Owned<GHashTable> table(secret_item_get_attributes(item));
  std::map<std::string, std::string> out;
  GHashTableIter iter;
  gpointer key = nullptr;
  gpointer value = nullptr;
  g_hash_table_iter_init(&iter, table.get());
  while (g_hash_table_iter_next(&iter, &key, &value)) {
    out[static_cast<const char*>(key)] = static_cast<const char*>(value);
  }
  return out;
}

// The ASSERT leaves only this helper, not the calling test, and it guards error(), which is read
// only once the outcome is known to have failed. `what` tells which of several calls in a row went
// wrong.
void expect_secure_store(const auto& outcome, const char* what) {
  ASSERT_FALSE(outcome.ok()) << what;
  EXPECT_EQ(outcome.error().kind(), AppError::Kind::SecureStore) << what;
  EXPECT_FALSE(outcome.error().detail().empty()) << what;
}

class LibsecretStoreContract : public ::testing::TestWithParam<StoreContractCase> {
 protected:
  void SetUp() override {
    // A skip in SetUp returns from it at once and keeps the test body from running, so neither the
    // removes below nor the test reach a keyring outside the intended session.
    if (!session_is("unlocked")) GTEST_SKIP() << needs("unlocked");
    // Both keys outlive a test in the keyring, so each test begins by deleting what an earlier one
    // may have left.
    ASSERT_TRUE(store_.remove(kAccessTokenKey).ok());
    ASSERT_TRUE(store_.remove(kRefreshTokenKey).ok());
  }
  LibsecretStore store_;
};

TEST_P(LibsecretStoreContract, Holds) {
  // The case gets the store and a way to write past it, so it can also set up contents that did
  // not come through set().
  run_store_contract_case(
      {store_, [](std::string_view key, std::string_view bytes) { plant(key, bytes); }},
      GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, LibsecretStoreContract,
                         ::testing::ValuesIn(secret_store_contract_cases()),
                         store_contract_case_name);

class LibsecretStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!session_is("unlocked")) GTEST_SKIP() << needs("unlocked");
    ASSERT_TRUE(store_.remove(kAccessTokenKey).ok());
    ASSERT_TRUE(store_.remove(kRefreshTokenKey).ok());
  }
  LibsecretStore store_;
};

// The test writes through the store and reads back through libsecret directly, so a wrong form
// cannot hide behind a store that reads its own mistakes.
TEST_F(LibsecretStoreTest, ItemHasTheFixedFormInTheDefaultCollection) {
  ASSERT_TRUE(store_.set(kAccessTokenKey, "first").ok());
  ASSERT_TRUE(store_.set(kAccessTokenKey, "second").ok());

  // Secrets are loaded with the search; without that, secret_item_get_secret below would return
  // null.
  const Owned<GList> items = items_of(kAccessTokenKey, true);
  ASSERT_EQ(g_list_length(items.get()), 1u) << "a write replaces the item instead of adding one";
  SecretItem* item = item_at(items.get(), 0);
  // The schema has two attributes but three are expected, as libsecret adds "xdg:schema" itself.
  EXPECT_EQ(attribute_map(item), (std::map<std::string, std::string>{
                                     {"xdg:schema", "ir.mavlet.launcher"},
                                     {"service", "ir.mavlet.launcher"},
                                     {"username", "access_token"},
                                 }));
  Owned<gchar> label(secret_item_get_label(item));
  EXPECT_STREQ(label.get(), "ir.mavlet.launcher/access_token");
  const Owned<SecretValue> value(secret_item_get_secret(item));
  ASSERT_TRUE(value);
  EXPECT_STREQ(secret_value_get_content_type(value.get()), "text/plain");
  EXPECT_STREQ(secret_value_get_text(value.get()), "second");

  GError* error = nullptr;
  const Owned<SecretCollection> collection(secret_collection_for_alias_sync(
      service().get(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error));
  ASSERT_TRUE(collection) << message_of(error);
  // rfind from position 0 tests for a prefix. The added "/" keeps a collection whose path ends in
  // "a" from matching an item under one that ends in "ab".
  EXPECT_EQ(object_path(item).rfind(object_path(collection.get()) + "/", 0), 0u)
      << object_path(item);
}

TEST_F(LibsecretStoreTest, ReadsAnItemThatTheSimpleLibsecretCallsWrote) {
  // Eight bytes outside ASCII, so a conversion on the way to or from the service would show up as
  // a difference.
  const std::string persian = "\xd8\xaa\xd9\x88\xda\xa9\xd9\x86";
  GError* error = nullptr;
  ASSERT_TRUE(secret_password_store_sync(&schema_of_items(), SECRET_COLLECTION_DEFAULT,
                                         "ir.mavlet.launcher/refresh_token", persian.c_str(),
                                         nullptr, &error, "service", "ir.mavlet.launcher",
                                         "username", "refresh_token", nullptr))
      << message_of(error);
  const auto read = store_.get(kRefreshTokenKey);
  ASSERT_TRUE(read.ok()) << read.error().detail();
  EXPECT_EQ(read->value_or("<none>"), persian);
}

TEST_F(LibsecretStoreTest, CopyInAnotherCollectionIsReadAndDeletedToo) {
  plant(kRefreshTokenKey, "copy", SECRET_COLLECTION_SESSION);
  const auto read = store_.get(kRefreshTokenKey);
  ASSERT_TRUE(read.ok()) << read.error().detail();
  EXPECT_EQ(read->value_or("<none>"), "copy");

  ASSERT_TRUE(store_.set(kRefreshTokenKey, "own").ok());
  // The copy sits in the session collection and set() writes to the default one, so the write adds
  // an item instead of replacing: 1 + 1 = 2. The remove below must then delete both, or the older
  // copy would come back on the next read.
  ASSERT_EQ(g_list_length(items_of(kRefreshTokenKey).get()), 2u);
  ASSERT_TRUE(store_.remove(kRefreshTokenKey).ok());
  EXPECT_EQ(g_list_length(items_of(kRefreshTokenKey).get()), 0u);
  const auto gone = store_.get(kRefreshTokenKey);
  ASSERT_TRUE(gone.ok());
  EXPECT_FALSE(gone->has_value());
}

TEST_F(LibsecretStoreTest, CallsFromManyThreadsAtOnce) {
  constexpr int kThreads = 4;
  // One slot per thread, sized before any thread starts. Each thread writes only its own slot, so
  // no lock is needed, and the results are checked after the joins.
  std::vector<std::string> problems(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // `t` is captured by value because the loop changes it while the threads run.
    threads.emplace_back([&, t] {
      LibsecretStore store;  // one per thread, as every command builds its own
      // Each thread has its own key, so a wrong read points to calls getting mixed up and not to
      // another thread's write. Thread 2 in round 7 writes "thread-2-7" and must read exactly
      // that.
      const std::string key = "thread-" + std::to_string(t);
      for (int i = 0; i < 10 && problems[t].empty(); ++i) {
        const std::string secret = key + "-" + std::to_string(i);
        const auto set = store.set(key, secret);
        const auto read = store.get(key);
        if (!set.ok()) {
          problems[t] = "set: " + set.error().detail();
        } else if (!read.ok()) {
          problems[t] = "get: " + read.error().detail();
        } else if (read->value_or("") != secret) {
          problems[t] = "read back " + read->value_or("none");
        }
      }
      // Runs after a failed round too, so the key is not left behind, but an earlier problem is
      // kept because it came first.
      if (const auto removed = store.remove(key); !removed.ok() && problems[t].empty()) {
        problems[t] = "remove: " + removed.error().detail();
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(problems[t], "") << "thread " << t;
}

// The launcher connects ahead on a thread of its own while its first commands may already call.
TEST(LibsecretConnectAheadTest, CallsMadeWhileItConnectsWorkAsEver) {
  if (!session_is("unlocked")) GTEST_SKIP() << needs("unlocked");
  LibsecretStore store;
  std::thread ahead([&store] { store.connect_ahead(); });
  const auto set = store.set(kAccessTokenKey, "ahead");
  const auto read = store.get(kAccessTokenKey);
  // Joined before any ASSERT: leaving the test with a joinable thread would end the whole process.
  // The second connect_ahead() then covers a call made when the connection already exists.
  ahead.join();
  store.connect_ahead();
  ASSERT_TRUE(set.ok()) << set.error().detail();
  ASSERT_TRUE(read.ok()) << read.error().detail();
  EXPECT_EQ(read->value_or("none"), "ahead");
  EXPECT_TRUE(store.remove(kAccessTokenKey).ok());
  EXPECT_EQ(store.get(kAccessTokenKey)->value_or("none"), "none");
}

// Sign-out and a refused token refresh may delete the pair while another command reads it. An
// item deleted under a caller is a missing item, never a failure.
TEST_F(LibsecretStoreTest, ItemsDeletedUnderACallerAreMissingNotFailures) {
  enum class Mix { ReadersAndRemovers, WritersAndRemovers, Removers };
  // The first two mixes pair two workers with two removers, as odd `t` removes; in the last one
  // all four remove the same item.
  for (const Mix mix : {Mix::ReadersAndRemovers, Mix::WritersAndRemovers, Mix::Removers}) {
    std::vector<std::string> problems;
    std::mutex problems_mutex;
    for (int round = 0; round < 8; ++round) {
      // Puts the item back for each round, since the removers of the round before deleted it.
      ASSERT_TRUE(store_.set(kAccessTokenKey, "tok").ok());
      std::vector<std::thread> threads;
      for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
          LibsecretStore store;
          std::string problem;
          const bool removes = mix == Mix::Removers || t % 2 == 1;
          if (removes) {
            const auto removed = store.remove(kAccessTokenKey);
            if (!removed.ok()) problem = "remove: " + removed.error().detail();
          } else if (mix == Mix::WritersAndRemovers) {
            const auto written = store.set(kAccessTokenKey, "tok-2");
            if (!written.ok()) problem = "set: " + written.error().detail();
          } else {
            const auto read = store.get(kAccessTokenKey);
            if (!read.ok()) {
              problem = "get: " + read.error().detail();
            } else if (read->value_or("tok") != "tok") {
              problem = "get read " + **read;
            }
          }
          if (!problem.empty()) {
            // Unlike the test with one slot per thread, all threads append to one vector, so each
            // append takes the lock.
            std::lock_guard lock(problems_mutex);
            problems.push_back(problem);
          }
        });
      }
      for (auto& thread : threads) thread.join();
    }
    EXPECT_EQ(problems, std::vector<std::string>{}) << "mix " << static_cast<int>(mix);
  }
}

// Locks the keyring, which no one can unlock again without a prompter: run in a session of its own.
TEST(LibsecretLockedTest, LockedKeyringFailsInsteadOfLookingEmpty) {
  if (!session_is("unlocked")) GTEST_SKIP() << needs("unlocked");
  if (!std::getenv("MAVLET_TEST_MAY_LOCK_KEYRING")) {
    GTEST_SKIP() << "locks the session's keyring; needs MAVLET_TEST_MAY_LOCK_KEYRING=1";
  }
  LibsecretStore store;
  ASSERT_TRUE(store.set(kAccessTokenKey, "tok").ok());

  const Owned<SecretService> secrets = service();
  GError* error = nullptr;
  Owned<SecretCollection> collection(secret_collection_for_alias_sync(
      secrets.get(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error));
  ASSERT_TRUE(collection) << message_of(error);
  // A one-node list on the stack that borrows the collection. It must not be freed as a list;
  // `collection` keeps the reference.
  GList only = {collection.get(), nullptr, nullptr};
  // The call returns how many objects it locked, so 1 proves that the keyring is locked before the
  // store is tried.
  ASSERT_EQ(secret_service_lock_sync(secrets.get(), &only, nullptr, nullptr, &error), 1)
      << message_of(error);

  // The service answers a search of a locked item without an error; read and delete must not
  // take that for a missing token. Unlocking needs a prompter, which this session lacks.
  expect_secure_store(store.get(kAccessTokenKey), "get");
  expect_secure_store(store.remove(kAccessTokenKey), "remove");
  expect_secure_store(store.set(kAccessTokenKey, "new"), "set");
  // The search does not unlock anything, so it can show that the item survived the failed remove
  // and is still locked.
  const Owned<GList> items = items_of(kAccessTokenKey);
  ASSERT_EQ(g_list_length(items.get()), 1u) << "the delete removed the locked item after all";
  EXPECT_TRUE(secret_item_get_locked(item_at(items.get(), 0)));

  // A key without any item is missing whether the keyring is locked or not.
  const auto missing = store.get(kRefreshTokenKey);
  ASSERT_TRUE(missing.ok()) << missing.error().detail();
  EXPECT_FALSE(missing->has_value());
}

TEST(LibsecretNoKeyringTest, WritesFailWhenTheServiceHasNoCollection) {
  if (!session_is("no-keyring")) GTEST_SKIP() << needs("no-keyring");
  LibsecretStore store;
  // The write comes first because it needs a collection and must fail. The read and the remove
  // after it succeed with nothing found, which separates an empty service from one that cannot be
  // reached.
  expect_secure_store(store.set(kAccessTokenKey, "tok"), "set");
  // Nothing could ever be stored, so nothing is there to read or delete.
  const auto read = store.get(kAccessTokenKey);
  ASSERT_TRUE(read.ok()) << read.error().detail();
  EXPECT_FALSE(read->has_value());
  EXPECT_TRUE(store.remove(kAccessTokenKey).ok());
}

TEST(LibsecretNoBusTest, EveryCallFailsWithoutASessionBus) {
  if (!session_is("none")) GTEST_SKIP() << needs("none");
  LibsecretStore store;
  expect_secure_store(store.get(kAccessTokenKey), "get");
  expect_secure_store(store.set(kAccessTokenKey, "tok-no-bus"), "set");
  expect_secure_store(store.remove(kAccessTokenKey), "remove");
  // The display text stays general, while the detail names the key so that the failure can be
  // traced. The secret has a text of its own here, so the last check can prove that it does not
  // leak into the detail.
  const auto failed = store.set(kRefreshTokenKey, "tok-no-bus");
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().display(), "secure store error");
  EXPECT_NE(failed.error().detail().find("refresh_token"), std::string::npos);
  EXPECT_EQ(failed.error().detail().find("tok-no-bus"), std::string::npos);
}

}  // namespace
}  // namespace mavlet
