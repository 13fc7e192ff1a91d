/*
 * Checks how Args finds and converts arguments, and the exact error texts. A helper reads one
 * argument and flattens the outcome into a string, so value and failure cases compare alike. The
 * tests cover number limits, null against missing, other value kinds, byte payloads and the JSON
 * form of an error.
 */
#include "lib/args.hpp"

#include <gtest/gtest.h>

namespace mavlet {
namespace {

nlohmann::json object(std::string_view text) {
  return nlohmann::json::parse(text);
}

// The first word tells the outcome: "ok" for a required value, "some" or "none" for an optional
// one, "err" for a failure. The value follows as JSON, so text shows its quotes.
template <class T>
std::string read(const nlohmann::json* args, std::string_view key, bool optional = false) {
  Args reader("api_get_tickets", args);
  if (optional) {
    auto value = reader.optional<T>(key);
    if (!value) return "err " + value.error().text;
    // Two steps of unwrapping: the first star opens the Result, the second the optional inside it.
    return value->has_value() ? "some " + nlohmann::json(**value).dump() : "none";
  }
  auto value = reader.get<T>(key);
  return value ? "ok " + nlohmann::json(*value).dump() : "err " + value.error().text;
}

constexpr const char* kPrefix = "err invalid args `page` for command `api_get_tickets`: ";

TEST(ArgsTest, RequiredU32) {
  // 4294967295 is 2^32 - 1, the largest u32, so one more fails, as does -1. Both are "invalid
  // value", being integers out of range, while 1.0 is "invalid type": a floating point number is
  // refused even when whole.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"page": 0})", "ok 0"},
      {R"({"page": 4294967295})", "ok 4294967295"},
      {R"({"page": -1})", std::string(kPrefix) + "invalid value: integer `-1`, expected u32"},
      {R"({"page": 4294967296})",
       std::string(kPrefix) + "invalid value: integer `4294967296`, expected u32"},
      {R"({"page": 1.0})",
       std::string(kPrefix) + "invalid type: floating point `1.0`, expected u32"},
      {R"({"page": "1"})", std::string(kPrefix) + "invalid type: string \"1\", expected u32"},
      {R"({"page": null})", std::string(kPrefix) + "invalid type: null, expected u32"},
      {R"({})", std::string(kPrefix) + "command api_get_tickets missing required key page"},
      // Keys match exactly: another spelling is not the argument.
      {R"({"Page": 1, "page_": 2})",
       std::string(kPrefix) + "command api_get_tickets missing required key page"},
      {R"({"page": 7, "extra": {"ignored": [1]}})", "ok 7"},
  };
  for (const auto& [args, expected] : cases) {
    SCOPED_TRACE(args);
    // Kept in a named variable because Args stores only a pointer to it.
    const nlohmann::json value = object(args);
    EXPECT_EQ(read<std::uint32_t>(&value, "page"), expected);
  }
}

TEST(ArgsTest, OptionalAndOtherKinds) {
  const nlohmann::json args = object(
      R"({"page": null, "text": "x", "flag": true, "amount": -5, "ids": ["a", "b"],
          "bad_ids": ["a", 1], "num": 42, "rating": 256})");
  // Null and a missing key both read as absent, by different routes: find returns the null value,
  // which optional() then checks, but leaves the pointer null for the missing key.
  EXPECT_EQ(read<std::uint32_t>(&args, "page", true), "none");
  EXPECT_EQ(read<std::uint32_t>(&args, "missing", true), "none");
  EXPECT_EQ(read<std::string>(&args, "text", true), "some \"x\"");
  EXPECT_EQ(read<bool>(&args, "flag"), "ok true");
  EXPECT_EQ(read<std::int64_t>(&args, "amount"), "ok -5");
  EXPECT_EQ(read<std::vector<std::string>>(&args, "ids"), R"(ok ["a","b"])");
  // One wrong element fails the whole list, and the error names the key of the list, not the
  // position of the element.
  EXPECT_EQ(read<std::vector<std::string>>(&args, "bad_ids"),
            "err invalid args `bad_ids` for command `api_get_tickets`: invalid type: integer "
            "`1`, expected a string");
  EXPECT_EQ(read<std::string>(&args, "num"),
            "err invalid args `num` for command `api_get_tickets`: invalid type: integer `42`, "
            "expected a string");
  // A present optional value is converted as strictly as a required one: 256 is one above the u8
  // limit of 255.
  EXPECT_EQ(read<std::uint8_t>(&args, "rating", true),
            "err invalid args `rating` for command `api_get_tickets`: invalid value: integer "
            "`256`, expected u8");
  EXPECT_EQ(read<bool>(&args, "text"),
            "err invalid args `text` for command `api_get_tickets`: invalid type: string \"x\", "
            "expected a boolean");
  // A null required text is a type mismatch, not a missing key.
  const nlohmann::json null_text = object(R"({"text": null})");
  EXPECT_EQ(read<std::string>(&null_text, "text"),
            "err invalid args `text` for command `api_get_tickets`: invalid type: null, expected "
            "a string");
}

TEST(ArgsTest, BytesPayloadFailsEveryArgument) {
  const std::string expected =
      "err invalid args `page` for command `api_get_tickets`: command api_get_tickets expected a "
      "value for key page but the IPC call used a bytes payload";
  EXPECT_EQ(read<std::uint32_t>(nullptr, "page"), expected);
  // Optional does not help here: without an arguments object, find fails before it looks at that
  // flag.
  EXPECT_EQ(read<std::uint32_t>(nullptr, "page", true), expected);
}

TEST(ArgsTest, ErrorAnswersAsJsonString) {
  const nlohmann::json args = object("{}");
  auto value = Args("api_get_product", &args).text("productId");
  ASSERT_FALSE(value);
  // The whole answer is one JSON string, with quotes around the text, not an object with fields.
  EXPECT_EQ(value.error().to_json(),
            R"("invalid args `productId` for command `api_get_product`: command api_get_product )"
            R"(missing required key productId")");
}

}  // namespace
}  // namespace mavlet
