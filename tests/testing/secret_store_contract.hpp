#pragma once
// The behaviour every credential store owes its callers, as a table of cases that each store's
// test runs against its own store: the in-memory one and the Secret Service one answer alike.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "lib/secret_store.hpp"

namespace mavlet {

enum class StoreAction {
  Get,
  Set,
  Remove,
  Plant,  // writes raw bytes under the key the way another program could, past every check
};

enum class StoreExpect {
  Done,         // set or remove succeeded (plant always expects this)
  Absent,       // get found no item
  Secret,       // get answered exactly `text`
  SecureStore,  // failed with AppError::SecureStore
};

struct StoreStep {
  StoreAction action;
  std::string key;
  std::string text;  // the secret to set or plant, or the one get must answer
  StoreExpect expect;
};

struct StoreContractCase {
  std::string name;  // a test name: letters and digits only
  std::vector<StoreStep> steps;
};

// What a case runs against: the store, and a way to put raw bytes under a key beside it.
struct StoreUnderTest {
  SecretStore& store;
  std::function<void(std::string_view key, std::string_view bytes)> plant;
};

const std::vector<StoreContractCase>& secret_store_contract_cases();

// Runs the steps in order and reports every step that answered otherwise with a gtest failure.
void run_store_contract_case(const StoreUnderTest& subject, const StoreContractCase& contract);

// For gtest's parameter names and messages.
std::string store_contract_case_name(const ::testing::TestParamInfo<StoreContractCase>& info);
void PrintTo(const StoreContractCase& contract, std::ostream* out);

}  // namespace mavlet
