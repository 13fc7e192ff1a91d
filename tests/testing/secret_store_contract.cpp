/*
 * Holds one table of scripted calls against a credential store, and the runner that plays them, so
 * that stores built in different ways can be held to the same answers. Each case is a list of
 * steps, and a step names an action, a key, a text and the answer expected. The runner plays the
 * steps in order on the caller's store and turns a different answer into a gtest failure. The
 * steps share no state but the store itself, so a case that begins by expecting nothing needs a
 * store without the two token items.
 */
#include "testing/secret_store_contract.hpp"

#include <gtest/gtest.h>

namespace mavlet {
namespace {

using namespace std::string_literals;

// The keys and the sample texts below are set up during static initialisation and read by
// build_cases(), so the table must not be asked for from another file's static initialiser, where
// they might still be empty.
const std::string kAccess(kAccessTokenKey);
const std::string kRefresh(kRefreshTokenKey);

std::string repeat(std::string_view piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// Characters whose UTF-8 length differs from their UTF-16 length, so that a limit counted in
// bytes or in characters shows up as a wrong answer.
const std::string kMim = "\xd9\x85";          // U+0645, one unit, two bytes
const std::string kKey = "\xf0\x9f\x94\x91";  // U+1F511, two units, four bytes
const std::string kSaman = "\xd8\xb3\xd8\xa7\xd9\x85\xd8\xa7\xd9\x86";  // five units

// 1,280 units in 2,555 bytes and 1,000 characters: astral, Persian and ASCII mixed.
std::string longest_secret() {
  return repeat(kKey, 280) + repeat(kSaman, 143) + "abcde";
}

// A limit of 1,280 UTF-16 units is probed from both sides. 1,280 times U+0645 takes 2,560 bytes
// and must fit; 640 times U+1F511 is already 1,280 units, so one more U+0645 makes 1,281 and must
// be refused, although that is only 641 characters. After the refused writes the old secret is
// read back, which catches a store that deletes before it checks.
std::vector<StoreContractCase> build_cases() {
  using A = StoreAction;
  using E = StoreExpect;
  // The text with a NUL in it needs its s suffix: made from a plain literal, the string would end
  // at the NUL, after four characters instead of seven.
  return {
      {"ReadBeforeAnyWriteGivesNone",
       {{A::Get, kAccess, "", E::Absent}, {A::Get, kRefresh, "", E::Absent}}},
      {"DeleteOfMissingItemSucceedsTwice",
       {{A::Remove, kRefresh, "", E::Done}, {A::Remove, kRefresh, "", E::Done}}},
      {"DeleteTwiceAfterWriteSucceeds",
       {{A::Set, kRefresh, "r-1", E::Done},
        {A::Remove, kRefresh, "", E::Done},
        {A::Remove, kRefresh, "", E::Done},
        {A::Get, kRefresh, "", E::Absent}}},
      {"WriteTwiceKeepsTheSecond",
       {{A::Set, kAccess, "first", E::Done},
        {A::Set, kAccess, "second", E::Done},
        {A::Get, kAccess, "second", E::Secret}}},
      {"LongestMixedSecretIsStored",
       {{A::Set, kAccess, longest_secret(), E::Done},
        {A::Get, kAccess, longest_secret(), E::Secret}}},
      {"PersianAtTheLimitIsStored",
       {{A::Set, kAccess, repeat(kMim, 1280), E::Done},
        {A::Get, kAccess, repeat(kMim, 1280), E::Secret}}},
      {"OneUnitOverIsRefusedAndTheOldSecretStays",
       {{A::Set, kAccess, "old", E::Done},
        {A::Set, kAccess, longest_secret() + "e", E::SecureStore},
        {A::Get, kAccess, "old", E::Secret}}},
      {"AstralPairOverTheLimitIsRefused",
       {{A::Set, kRefresh, "old", E::Done},
        {A::Set, kRefresh, repeat(kKey, 640) + kMim, E::SecureStore},
        {A::Get, kRefresh, "old", E::Secret}}},
      {"InvalidUtf8IsRefusedOnWriteAndTheOldSecretStays",
       {{A::Set, kAccess, "old", E::Done},
        {A::Set, kAccess, "tok\xff", E::SecureStore},
        {A::Set, kAccess, "\xed\xa0\x80", E::SecureStore},  // an encoded surrogate
        {A::Set, kAccess, "\xc0\xaf", E::SecureStore},      // overlong
        {A::Set, kAccess, "cut\xd8", E::SecureStore},
        {A::Get, kAccess, "old", E::Secret}}},
      {"InvalidStoredUtf8FailsTheRead",
       {{A::Plant, kAccess, "\xd8\xb3\xd8", E::Done}, {A::Get, kAccess, "", E::SecureStore}}},
      {"InvalidStoredItemCanBeReplacedAndDeleted",
       {{A::Plant, kRefresh, "\xff\xfe", E::Done},
        {A::Set, kRefresh, "fresh", E::Done},
        {A::Get, kRefresh, "fresh", E::Secret},
        {A::Plant, kRefresh, "\xff\xfe", E::Done},
        {A::Remove, kRefresh, "", E::Done},
        {A::Get, kRefresh, "", E::Absent}}},
      {"KeysDoNotDisturbEachOther",
       {{A::Set, kAccess, "a-1", E::Done},
        {A::Set, kRefresh, "r-1", E::Done},
        {A::Remove, kAccess, "", E::Done},
        {A::Get, kRefresh, "r-1", E::Secret},
        {A::Get, kAccess, "", E::Absent},
        {A::Set, kAccess, "a-2", E::Done},
        {A::Plant, kRefresh, "\xff", E::Done},
        {A::Get, kAccess, "a-2", E::Secret}}},
      {"EmptySecretIsStoredNotMissing",
       {{A::Set, kAccess, "", E::Done}, {A::Get, kAccess, "", E::Secret}}},
      // The store keeps a token as given: blanks, line breaks and NUL are not its business.
      {"SecretIsKeptAsGiven",
       {{A::Set, kAccess, " a\nb\0c\t"s, E::Done}, {A::Get, kAccess, " a\nb\0c\t"s, E::Secret}}},
  };
}

const char* action_name(StoreAction action) {
  switch (action) {
    case StoreAction::Get:
      return "get";
    case StoreAction::Set:
      return "set";
    case StoreAction::Remove:
      return "remove";
    case StoreAction::Plant:
      return "plant";
  }
  return "?";
}

// T is Done for set and remove, and the optional secret for get. The first check is fatal because
// error() is read right after it; it returns from this helper only, and the runner learns of it
// through gtest.
template <class T>
void expect_secure_store(const Outcome<T>& outcome, const StoreStep& step,
                         const std::string& where) {
  ASSERT_FALSE(outcome.ok()) << where << ": succeeded, expected a secure store error";
  EXPECT_EQ(outcome.error().kind(), AppError::Kind::SecureStore) << where;
  EXPECT_EQ(outcome.error().display(), "secure store error") << where;
  // The cause is kept for diagnosis; the secret must never end up in it.
  if (step.text.size() >= 3) {
    // A very short text could turn up in a message by chance, so it is looked for only from three
    // bytes on: the four of "tok\xff" are, the two of the overlong form are not. A failing get has
    // an empty text, which find() would report at position 0.
    EXPECT_EQ(outcome.error().detail().find(step.text), std::string::npos) << where;
  }
}

void expect_done(const Outcome<Done>& outcome, const std::string& where) {
  EXPECT_TRUE(outcome.ok()) << where << ": " << (outcome.ok() ? "" : outcome.error().detail());
}

void run_step(const StoreUnderTest& subject, const StoreStep& step, const std::string& where) {
  switch (step.action) {
    case StoreAction::Plant:
      // Planting goes round the store and gives no answer, so the step's expect is not read here.
      subject.plant(step.key, step.text);
      return;
    case StoreAction::Set: {
      const auto outcome = subject.store.set(step.key, step.text);
      if (step.expect == StoreExpect::SecureStore) {
        expect_secure_store(outcome, step, where);
      } else {
        expect_done(outcome, where);
      }
      return;
    }
    case StoreAction::Remove: {
      const auto outcome = subject.store.remove(step.key);
      if (step.expect == StoreExpect::SecureStore) {
        expect_secure_store(outcome, step, where);
      } else {
        expect_done(outcome, where);
      }
      return;
    }
    case StoreAction::Get: {
      const auto outcome = subject.store.get(step.key);
      if (step.expect == StoreExpect::SecureStore) {
        expect_secure_store(outcome, step, where);
        return;
      }
      // The answer has two layers: the outcome says whether the read worked, the optional inside
      // it whether an item was there. A stored empty secret must therefore come back as a value
      // holding "", not as no value.
      ASSERT_TRUE(outcome.ok()) << where << ": " << outcome.error().detail();
      if (step.expect == StoreExpect::Absent) {
        EXPECT_FALSE(outcome->has_value()) << where << ": found an item";
      } else {
        // Fatal, since the comparison after it reads through the optional.
        ASSERT_TRUE(outcome->has_value()) << where << ": found no item";
        EXPECT_EQ(**outcome, step.text) << where;
      }
      return;
    }
  }
}

}  // namespace

// Built on the first call and kept until the program ends, so the reference stays valid.
const std::vector<StoreContractCase>& secret_store_contract_cases() {
  static const std::vector<StoreContractCase> cases = build_cases();
  return cases;
}

void run_store_contract_case(const StoreUnderTest& subject, const StoreContractCase& contract) {
  for (std::size_t i = 0; i < contract.steps.size(); ++i) {
    const StoreStep& step = contract.steps[i];
    const std::string where =
        "step " + std::to_string(i + 1) + " (" + action_name(step.action) + " " + step.key + ")";
    run_step(subject, step, where);
    // Later steps build on earlier ones, so a fatal failure ends the case, while a failed EXPECT
    // lets it go on.
    if (::testing::Test::HasFatalFailure()) return;
  }
}

// gtest makes the test's full name from this, so each case needs a name of its own.
std::string store_contract_case_name(const ::testing::TestParamInfo<StoreContractCase>& info) {
  return info.param.name;
}

// gtest finds this by argument-dependent lookup; without it a case would be printed as raw bytes.
void PrintTo(const StoreContractCase& contract, std::ostream* out) {
  *out << contract.name;
}

}  // namespace mavlet
