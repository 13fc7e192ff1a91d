/*
 * Checks JSON reading and writing on two roads: untyped text through parse_json and to_json_text,
 * and typed records through decode_json_text, decode_json_value and the record writers. The sample
 * records get their field lists from JsonRecord and JsonCustom specializations placed between two
 * unnamed namespaces, ahead of the tests that use them. Many tests are tables run through an
 * outcome helper that turns success or failure into one string, so the wording, line and column of
 * an error are compared exactly. The tests share no mutable state and may run in any order.
 */
#include "lib/json.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/json_checks.hpp"

namespace mavlet {
namespace {

using nlohmann::json;
using testing::decode_text_outcome;
using testing::decode_value_outcome;

// A record with one field of each kind, for the rules every record shares.
struct Part {
  std::string name;
  // Holds 0 to 255; 256 is refused as out of range. Null and an absent field both read as nullopt,
  // which differs from a level of 0.
  std::optional<std::uint8_t> level;

  // Sample's own defaulted comparison needs this one, because it compares the `parts` vectors
  // element by element.
  bool operator==(const Part&) const = default;
};

// The tests build this aggregate by position, so a change in member order changes what their
// braces mean. The order of the array form is set apart from this, by the `fields` tuple in
// JsonRecord<Sample>.
struct Sample {
  std::string text;
  bool flag = false;
  std::uint64_t big = 0;
  std::int64_t stamp = 0;
  // Not zero on purpose of the default test: a reader that zeroed an absent field instead of
  // leaving the initializer alone would give 0 here, not 7.
  std::uint32_t count = 7;
  std::optional<std::string> note;
  std::vector<Part> parts;
  // Default-constructed, so it is JSON null until a document supplies a value. Being `json`, it
  // takes any kind, null included.
  json extra;

  bool operator==(const Sample&) const = default;
};

// One field only: the array-form text says "element".
struct Single {
  std::string only;

  bool operator==(const Single&) const = default;
};

// A text or a list of texts, judged as a whole.
struct Terms {
  std::vector<std::string> entries;
  // Tells the one-element list ["RPG"] from the bare text "RPG". Both have one entry, and without
  // this flag to_json could not give back the form that was read.
  bool many = false;

  bool operator==(const Terms&) const = default;
};

// Every field optional, yet the array form must hold all of them.
struct Query {
  std::optional<std::string> search;
  std::optional<Terms> genre;
  std::optional<std::uint32_t> page;
};

}  // namespace

// An explicit specialization has to stand in a namespace that encloses the template, so the
// unnamed namespace is closed for this block and opened again after it.
template <>
struct JsonRecord<Part> {
  static constexpr std::string_view name = "Part";
  // The tuple order is the order of the array form: ["b",2] gives name "b" and level 2, while
  // ["q"] leaves the optional level at nullopt.
  static constexpr auto fields =
      std::make_tuple(required("name", &Part::name), optional("level", &Part::level));
};

// This name and the number of fields both show in error texts, as in "expected struct Sample with
// 8 elements", so adding a field changes many expected strings below.
template <>
struct JsonRecord<Sample> {
  static constexpr std::string_view name = "Sample";
  // The four required fields come first, which lets the array form stop after them:
  // ["t",false,0,0] is complete, and the last four members keep their defaults. With three
  // elements `stamp` has no value, and the result is "invalid length 3".
  static constexpr auto fields =
      std::make_tuple(required("text", &Sample::text), required("flag", &Sample::flag),
                      required("big", &Sample::big), required("stamp", &Sample::stamp),
                      defaulted("count", &Sample::count), optional("note", &Sample::note),
                      defaulted("parts", &Sample::parts), defaulted("extra", &Sample::extra));
};

template <>
struct JsonRecord<Single> {
  static constexpr std::string_view name = "Single";
  static constexpr auto fields = std::make_tuple(required("only", &Single::only));
};

template <>
struct JsonCustom<Terms> {
  // Takes the whole JSON value instead of a field list, so a wrong item inside a list is not
  // reported by itself; the value as a whole is refused with one text.
  static Result<Terms, std::string> from_json(const json& value) {
    if (value.is_string()) return Terms{{value.get<std::string>()}, false};
    // The loop stops at the first item that is no text, which leaves fewer entries than items. For
    // ["a",1] that is 1 entry against 2 items, so the size check fails and control falls to the
    // error at the end. An empty array passes with 0 against 0 and becomes an empty list.
    if (value.is_array()) {
      Terms terms{{}, true};
      for (const auto& item : value) {
        if (!item.is_string()) break;
        terms.entries.push_back(item.get<std::string>());
      }
      if (terms.entries.size() == value.size()) return terms;
    }
    return fail(std::string("data did not match any variant of untagged enum Terms"));
  }
  static json to_json(const Terms& terms) {
    // A bare text can hold exactly one entry, so both conditions are needed: with none or several
    // entries the list form is written even when `many` is false.
    if (!terms.many && terms.entries.size() == 1) return terms.entries.front();
    return terms.entries;
  }
};

template <>
struct JsonRecord<Query> {
  static constexpr std::string_view name = "Query";
  // The object form {} is accepted, as the fields are optional, but [] and ["a"] are refused with
  // their length because required_in_array_form asks for all three positions.
  static constexpr auto fields =
      std::make_tuple(optional("search", &Query::search).required_in_array_form(),
                      optional("genre", &Query::genre).required_in_array_form(),
                      optional("page", &Query::page).required_in_array_form());
};

namespace {

// Folds both results into one string so that a table can mix accepted and refused texts. The two
// cannot be confused: a re-encoded JSON string keeps its quotes, while an error text starts with a
// bare word.
std::string parse_outcome(std::string_view text) {
  const auto parsed = parse_json(text);
  return parsed.ok() ? to_json_text(parsed.value()) : parsed.error().text();
}

// A depth of 3 gives "[[[]]]", so the depth is the number of arrays open at the innermost point.
std::string nested_arrays(std::size_t depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

// A depth of 2 gives {"a":{"a":1}}. The innermost value is a number, so it adds no level, and each
// level puts five bytes in front of the next brace, which the column arithmetic in the tests
// relies on.
std::string nested_objects(std::size_t depth) {
  std::string text;
  for (std::size_t i = 0; i < depth; ++i) text += "{\"a\":";
  text += "1";
  text += std::string(depth, '}');
  return text;
}

// Built with a loop: a value this deep must never be made or taken apart by recursion.
json deep_value(std::size_t depth) {
  // This array is already the first level, so the loop starts at 1: a depth of 3 wraps it twice
  // and gives [[[]]].
  json value = json::array();
  for (std::size_t i = 1; i < depth; ++i) {
    json outer = json::array();
    // Moving hands over the built part without visiting it. A copy would walk through all the
    // levels made so far, and do so by recursion.
    outer.push_back(std::move(value));
    value = std::move(outer);
  }
  return value;
}

// One row of the untyped tables, checked with parse_outcome.
struct TextCase {
  std::string text;
  std::string expected;  // the re-encoded value, or the error text
};

TEST(ParseJsonTest, SyntaxIsStrict) {
  const std::vector<TextCase> cases = {
      {" \t\r\n{\"a\" : [1, 2.5, true, false, null, \"x\"]} \t\r\n",
       R"({"a":[1,2.5,true,false,null,"x"]})"},
      {"1 2", "trailing characters at line 1 column 3"},
      {"{}x", "trailing characters at line 1 column 3"},
      {"{} {}", "trailing characters at line 1 column 4"},
      {"\"a\"\n\n  ]", "trailing characters at line 3 column 3"},
      // 0 followed by 1: a number with a leading zero is no JSON number
      {"01", "trailing characters at line 1 column 2"},
      {"\xEF\xBB\xBF{}", "unexpected byte order mark at line 1 column 1"},
      {"[1,]", "trailing comma at line 1 column 4"},
      {"[1, \n ]", "trailing comma at line 2 column 2"},
      {"{\"a\":1,}", "trailing comma at line 1 column 8"},
      {"1e400", "number out of range at line 1 column 5"},
      {"[-1e999]", "number out of range at line 1 column 7"},
      {"",
       "syntax error while parsing value - unexpected end of input; expected '[', '{', or a "
       "literal at line 1 column 1"},
      {"[1",
       "syntax error while parsing array - unexpected end of input; expected ']' at line 1 "
       "column 3"},
      {"tru", "syntax error while parsing value - invalid literal at line 1 column 4"},
      {"[1 true]",
       "syntax error while parsing array - unexpected true literal; expected ']' at "
       "line 1 column 7"},
      {"\v1", "syntax error while parsing value - invalid literal at line 1 column 1"},
      {"\xC2\xA0"
       "1",
       "syntax error while parsing value - invalid literal at line 1 column 1"},
      {"/* note */ 1", "syntax error while parsing value - invalid literal at line 1 column 1"},
      {"{'a':1}",
       "syntax error while parsing object key - invalid literal; expected string "
       "literal at line 1 column 2"},
      {"NaN", "syntax error while parsing value - invalid literal at line 1 column 1"},
      {"+1", "syntax error while parsing value - invalid literal at line 1 column 1"},
      {"1.",
       "syntax error while parsing value - invalid number; expected digit after '.' at "
       "line 1 column 3"},
      {"\"a\nb\"",
       "syntax error while parsing value - invalid string: control character U+000A "
       "(LF) must be escaped to \\u000A or \\n at line 1 column 3"},
  };
  // The text is printed with a failure because all rows share this one line, and the line number
  // alone would not tell which row failed.
  for (const auto& c : cases) EXPECT_EQ(parse_outcome(c.text), c.expected) << c.text;
}

TEST(ParseJsonTest, NulBytesAreNoEndOfInput) {
  using namespace std::string_literals;
  const std::vector<TextCase> cases = {
      {"1\0"s, "trailing characters at line 1 column 2"},
      {"{} \0 x"s, "trailing characters at line 1 column 4"},
      {"[\0]"s,
       "syntax error while parsing value - unexpected end of input; expected '[', '{', or "
       "a literal at line 1 column 2"},
      {"\"a\0\""s,
       "syntax error while parsing value - invalid string: control character U+0000 "
       "(NUL) must be escaped to \\u0000 at line 1 column 3"},
      {"\"a\\u0000\""s, "\"a\\u0000\""},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_outcome(c.text), c.expected) << c.text;
}

TEST(ParseJsonTest, InvalidUtf8IsRefused) {
  // Raw bytes that are not well-formed UTF-8 and escapes that name half a surrogate pair are both
  // refused while reading, unlike in the writers, which replace bad bytes.
  const std::vector<std::string> texts = {
      "\"\xFF\"",              // never a UTF-8 byte
      "\"\xC0\xAF\"",          // overlong "/"
      "\"\xE0\x80\xAF\"",      // overlong "/"
      "\"\xED\xA0\x80\"",      // a surrogate written as UTF-8
      "\"\xF4\x90\x80\x80\"",  // above U+10FFFF
      "\"\xC3\"",              // cut short
      "\"\\uD800\"",           // lone leading surrogate
      "\"\\uDC00\"",           // lone trailing surrogate
  };
  for (const auto& text : texts) {
    const auto parsed = parse_json(text);
    // Has to be an ASSERT, since the lines below read error(), which has a meaning only for a
    // failed parse.
    ASSERT_FALSE(parsed.ok()) << text;
    // Just the shared fragment is compared, because the details after it differ between an
    // ill-formed byte and a lone surrogate.
    EXPECT_NE(parsed.error().message.find("invalid string"), std::string::npos)
        << parsed.error().message;
    EXPECT_EQ(parsed.error().line, 1u);
  }
  // Escaped surrogate pairs and raw multi-byte characters are fine.
  EXPECT_EQ(parse_outcome("\"\\uD83D\\uDE00 \xD9\x85\""), "\"\xF0\x9F\x98\x80 \xD9\x85\"");
}

TEST(ParseJsonTest, NestingIsCappedAt128) {
  // The limit is inclusive: 128 open levels are read and written back unchanged, and the opening
  // bracket of level 129 is the byte refused. For arrays that byte is column 129.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {nested_arrays(127), nested_arrays(127)},
      {nested_arrays(128), nested_arrays(128)},
      {nested_arrays(129), "recursion limit exceeded at line 1 column 129"},
      {nested_objects(128), nested_objects(128)},
      // the 129th "{" stands at 5 * 128 + 1
      {nested_objects(129), "recursion limit exceeded at line 1 column 641"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(parse_outcome(text), expected);
}

TEST(ParseJsonTest, MillionDeepInputIsRefusedWithoutRecursion) {
  // These brackets are never closed, yet the error is about depth and not about the end of input:
  // reading stops at byte 129 and does not get to the end.
  EXPECT_EQ(parse_outcome(std::string(1'000'000, '[')),
            "recursion limit exceeded at line 1 column 129");
  EXPECT_EQ(parse_outcome(nested_arrays(1'000'000)),
            "recursion limit exceeded at line 1 column 129");
  // The same five-byte prefix as in nested_objects, so the limit is met at 5 * 128 + 1 = 641, long
  // before the text breaks off without a value.
  std::string objects;
  for (int i = 0; i < 1'000'000; ++i) objects += "{\"a\":";
  EXPECT_EQ(parse_outcome(objects), "recursion limit exceeded at line 1 column 641");
}

TEST(ParseJsonTest, RepeatedKeyKeepsItsLastValue) {
  // The later value replaces the earlier one whole, with no merging: an object followed by null
  // leaves null. This holds for the untyped road; a record read from text refuses a repeated field
  // as a duplicate instead.
  const std::vector<TextCase> cases = {
      {R"({"a":1,"a":2})", R"({"a":2})"},
      {R"({"a":{"x":[1]},"b":0,"a":null})", R"({"a":null,"b":0})"},
      {R"({"a":1,"a":{"y":2}})", R"({"a":{"y":2}})"},
      {R"([{"k":"first","k":"last"}])", R"([{"k":"last"}])"},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_outcome(c.text), c.expected) << c.text;
}

TEST(ParseJsonTest, MembersComeOutInByteOrderOfTheirKeys) {
  // Upper case comes before "_" and that before lower case (5A, 5F, 7A), and a key that is a
  // prefix of another comes first, so "page" stands before "pageSize". Items of an array keep
  // their places.
  const std::vector<TextCase> cases = {
      {R"({"b": 1, "a": 2})", R"({"a":2,"b":1})"},
      {R"({"page":1,"items":[{"z":0,"Z":1,"_":2}],"pageSize":2})",
       R"({"items":[{"Z":1,"_":2,"z":0}],"page":1,"pageSize":2})"},
      // bytes, not characters: "é" (C3 A9) sorts after "z"
      {"{\"\xC3\xA9\":1,\"z\":2}", "{\"z\":2,\"\xC3\xA9\":1}"},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_outcome(c.text), c.expected) << c.text;
}

TEST(ParseJsonTest, IntegersStayExact) {
  const auto u64_max = parse_json("18446744073709551615");
  ASSERT_TRUE(u64_max.ok());
  // The largest value that still fits 64 bits unsigned has to stay an integer; as a double it
  // would round up to 2^64 and the comparison below would fail.
  EXPECT_TRUE(u64_max->is_number_unsigned());
  EXPECT_EQ(u64_max->get<std::uint64_t>(), std::numeric_limits<std::uint64_t>::max());

  const auto i64_min = parse_json("-9223372036854775808");
  ASSERT_TRUE(i64_min.ok());
  EXPECT_TRUE(i64_min->is_number_integer());
  EXPECT_EQ(i64_min->get<std::int64_t>(), std::numeric_limits<std::int64_t>::min());

  // One more than the u64 maximum falls back to a double. 2^64 is a power of two, which a double
  // holds exactly, so the test for equality is sound.
  const auto two_to_64 = parse_json("18446744073709551616");
  ASSERT_TRUE(two_to_64.ok());
  EXPECT_TRUE(two_to_64->is_number_float());
  EXPECT_EQ(two_to_64->get<double>(), 18446744073709551616.0);

  // One below the i64 minimum is a double as well. The nearest double is -2^63, so the last digit
  // is lost, and the kind is all that is checked.
  const auto below_i64 = parse_json("-9223372036854775809");
  ASSERT_TRUE(below_i64.ok());
  EXPECT_TRUE(below_i64->is_number_float());

  // An integer has no negative zero, so "-0" is kept as a double to save the sign. signbit is
  // needed to see it, since -0.0 == 0.0 is true.
  const auto minus_zero = parse_json("-0");
  ASSERT_TRUE(minus_zero.ok());
  EXPECT_TRUE(minus_zero->is_number_float());
  EXPECT_TRUE(std::signbit(minus_zero->get<double>()));

  // Doubles are written with a fraction even when they are whole, 1e3 as 1000.0, so they read back
  // as doubles and not as integers.
  const std::vector<TextCase> cases = {
      {"0", "0"},
      {"-1", "-1"},
      {"1.0", "1.0"},
      {"1e3", "1000.0"},
      {"-0", "-0.0"},
      {"2.5E-1", "0.25"},
      {"18446744073709551615", "18446744073709551615"},
      {"-9223372036854775808", "-9223372036854775808"},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_outcome(c.text), c.expected) << c.text;
}

TEST(UnwrapDataTest, TakesDataWhenTheObjectHasIt) {
  // The key alone decides, not its value: null and false under "data" are still taken, and
  // siblings such as "meta" are dropped. An object without the key, and anything that is no
  // object, comes back unchanged. An array is not searched, so [{"data":1}] stays as it is.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"data":null})", "null"},
      {R"({"data":{"id":"x"},"meta":{"n":1}})", R"({"id":"x"})"},
      {R"({"data":[1,2]})", "[1,2]"},
      {R"({"data":false})", "false"},
      {R"({"items":[],"total":0})", R"({"items":[],"total":0})"},
      {"[1,2]", "[1,2]"},
      {R"([{"data":1}])", R"([{"data":1}])"},
      {R"("data")", R"("data")"},
      {"7", "7"},
      {"null", "null"},
  };
  for (const auto& [text, expected] : cases) {
    // Not const, because the value is moved out of the result two lines further down.
    auto parsed = parse_json(text);
    ASSERT_TRUE(parsed.ok()) << text;
    EXPECT_EQ(to_json_text(unwrap_data(std::move(parsed).value())), expected) << text;
  }
}

TEST(ToJsonTextTest, CompactUtf8AndNeverThrows) {
  const std::string persian = "\xD9\x85\xD8\xA7\xD9\x88\xD9\x84\xD8\xAA";
  EXPECT_EQ(to_json_text(json{{"b", {1, 2}}, {"a", persian}}),
            "{\"a\":\"" + persian + "\",\"b\":[1,2]}");
  EXPECT_EQ(to_json_text(json("tab\t\"quote\" \x01")), R"("tab\t\"quote\" \u0001")");
  EXPECT_EQ(to_json_text(json(std::string("bad \xFF byte"))), "\"bad \xEF\xBF\xBD byte\"");
  // D9 opens a two-byte character that never gets its second byte. It becomes one U+FFFD (EF BF
  // BD), just like the stray FF above it.
  EXPECT_EQ(to_json_text(json(std::string("cut \xD9"))), "\"cut \xEF\xBF\xBD\"");
}

// ---- Typed road ------------------------------------------------------------------------------

TEST(DecodeJsonValueTest, ArgumentKindMismatchTexts) {
  // Two wordings are kept apart: "invalid type" for the wrong kind and "invalid value" for an
  // integer outside the range. So -1 and 4294967296 (2^32) are invalid values for u32, while 1.0
  // is an invalid type although it is whole. An optional takes null itself and leaves other values
  // to the kind inside it, whose wording then appears. No position follows, as a parsed value does
  // not know where it stood.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {decode_value_outcome<std::string>(42), "invalid type: integer `42`, expected a string"},
      {decode_value_outcome<std::string>(-3), "invalid type: integer `-3`, expected a string"},
      {decode_value_outcome<std::string>(nullptr), "invalid type: null, expected a string"},
      {decode_value_outcome<std::string>(true), "invalid type: boolean `true`, expected a string"},
      {decode_value_outcome<std::string>(json::object()), "invalid type: map, expected a string"},
      {decode_value_outcome<std::string>(json::array()),
       "invalid type: sequence, expected a string"},
      {decode_value_outcome<std::string>(2.5),
       "invalid type: floating point `2.5`, expected a string"},
      {decode_value_outcome<bool>("x"), "invalid type: string \"x\", expected a boolean"},
      {decode_value_outcome<bool>("a\"b\\c\n"),
       "invalid type: string \"a\\\"b\\\\c\\n\", expected a boolean"},
      {decode_value_outcome<bool>(nullptr), "invalid type: null, expected a boolean"},
      {decode_value_outcome<bool>(json::object()), "invalid type: map, expected a boolean"},
      {decode_value_outcome<std::uint32_t>(-1), "invalid value: integer `-1`, expected u32"},
      {decode_value_outcome<std::uint32_t>(4294967296LL),
       "invalid value: integer `4294967296`, expected u32"},
      {decode_value_outcome<std::uint32_t>(1.0),
       "invalid type: floating point `1.0`, expected u32"},
      {decode_value_outcome<std::uint32_t>("5"), "invalid type: string \"5\", expected u32"},
      {decode_value_outcome<std::uint32_t>(json::array()), "invalid type: sequence, expected u32"},
      {decode_value_outcome<std::uint32_t>(4294967295LL), "ok"},
      {decode_value_outcome<std::uint32_t>(0), "ok"},
      {decode_value_outcome<std::uint8_t>(255), "ok"},
      {decode_value_outcome<std::uint8_t>(256), "invalid value: integer `256`, expected u8"},
      {decode_value_outcome<std::uint8_t>(-1), "invalid value: integer `-1`, expected u8"},
      {decode_value_outcome<std::optional<std::uint8_t>>(nullptr), "ok"},
      {decode_value_outcome<std::optional<std::uint8_t>>(300),
       "invalid value: integer `300`, expected u8"},
      {decode_value_outcome<std::optional<std::string>>(5),
       "invalid type: integer `5`, expected a string"},
      {decode_value_outcome<std::int64_t>(-5), "ok"},
      {decode_value_outcome<std::int64_t>(std::numeric_limits<std::int64_t>::min()), "ok"},
      {decode_value_outcome<std::int64_t>(9223372036854775808ULL),
       "invalid value: integer `9223372036854775808`, expected i64"},
      {decode_value_outcome<std::int64_t>(-0.0),
       "invalid type: floating point `-0.0`, expected i64"},
      {decode_value_outcome<std::uint64_t>(1e3),
       "invalid type: floating point `1000.0`, expected u64"},
      {decode_value_outcome<std::vector<std::string>>(json::array({"a", "b"})), "ok"},
      {decode_value_outcome<std::vector<std::string>>(json::array({"a", 1})),
       "invalid type: integer `1`, expected a string"},
      {decode_value_outcome<std::vector<std::string>>(nullptr),
       "invalid type: null, expected a sequence"},
      {decode_value_outcome<std::vector<std::string>>("a"),
       "invalid type: string \"a\", expected a sequence"},
      {decode_value_outcome<Sample>(nullptr), "invalid type: null, expected struct Sample"},
      {decode_value_outcome<Sample>("x"), "invalid type: string \"x\", expected struct Sample"},
  };
  for (const auto& [outcome, expected] : cases) EXPECT_EQ(outcome, expected);
}

TEST(DecodeJsonValueTest, ReadsTheSameRecordAsText) {
  // Mixes the cases that could part the two roads: the largest u64, an explicit null, one part in
  // object form beside one in array form with its level left out, and an unknown key that both
  // have to skip.
  const std::string text =
      R"({"text":"t","flag":true,"big":18446744073709551615,"stamp":-1,"count":4,)"
      R"("note":null,"parts":[{"name":"p","level":3},["q"]],"extra":{"z":[1],"a":null},"skip":{}})";
  const auto from_text = decode_json_text<Sample>(text);
  ASSERT_TRUE(from_text.ok()) << from_text.error().text();
  const auto parsed = parse_json(text);
  ASSERT_TRUE(parsed.ok());
  const auto from_value = decode_json_value<Sample>(parsed.value());
  ASSERT_TRUE(from_value.ok()) << from_value.error().text();
  EXPECT_EQ(from_text.value(), from_value.value());

  // Written out by hand, since equality of the two roads alone would also hold if both made the
  // same mistake.
  const Sample expected{"t",
                        true,
                        std::numeric_limits<std::uint64_t>::max(),
                        -1,
                        4,
                        std::nullopt,
                        {{"p", 3}, {"q", std::nullopt}},
                        json{{"a", nullptr}, {"z", {1}}}};
  EXPECT_EQ(from_text.value(), expected);
}

TEST(DecodeJsonValueTest, RecordRulesWithoutPosition) {
  // With several fields missing, the one declared first is named: {} lacks four required fields
  // and reports `text`. Arrays report their length instead, and the four-element one is enough
  // because the other fields have defaults.
  const std::vector<std::pair<json, std::string>> samples = {
      {json::object(), "missing field `text`"},
      {json{{"text", "t"}, {"big", 1}, {"stamp", 1}}, "missing field `flag`"},
      {json::array({"t"}), "invalid length 1, expected struct Sample with 8 elements"},
      {json::array(), "invalid length 0, expected struct Sample with 8 elements"},
      {json::array({"t", false, 0, 0}), "ok"},
  };
  for (const auto& [value, expected] : samples) {
    EXPECT_EQ(decode_value_outcome<Sample>(value), expected) << value;
  }
  // Elements that have a field are read before the length is judged, so [5,"x"] fails on the 5.
  // Surplus elements are counted but not decoded: ["x",5,6] says length 3 and nothing about the 5.
  const std::vector<std::pair<json, std::string>> singles = {
      {json::array({"x"}), "ok"},
      // a parsed array knows its length: too long is an invalid length here
      {json::array({"x", "y"}), "invalid length 2, expected fewer elements in array"},
      {json::array({"x", 5, 6}), "invalid length 3, expected fewer elements in array"},
      {json::array({5, "x"}), "invalid type: integer `5`, expected a string"},
      {json{{"only", "x"}, {"other", {{"deep", {1, {{"k", nullptr}}}}}}}, "ok"},
  };
  for (const auto& [value, expected] : singles) {
    EXPECT_EQ(decode_value_outcome<Single>(value), expected) << value;
  }
}

TEST(DecodeJsonValueTest, ArrayFormThatMustBeComplete) {
  // The null elements are accepted because the position is filled, which is all the array form
  // asks for. In the last array the -1 is reported rather than the length of 4, as it is met
  // first. Keys match by exact case, so "Search" is an unknown key and its 5 does no harm.
  const std::vector<std::pair<json, std::string>> cases = {
      {json::object(), "ok"},
      {json::array({nullptr, nullptr, nullptr}), "ok"},
      {json::array({"a", {"RPG"}, 2}), "ok"},
      {json::array(), "invalid length 0, expected struct Query with 3 elements"},
      {json::array({"a"}), "invalid length 1, expected struct Query with 3 elements"},
      // the elements present are read first
      {json::array({"a", 5}), "data did not match any variant of untagged enum Terms"},
      {json::array({nullptr, nullptr, nullptr, nullptr}),
       "invalid length 4, expected fewer elements in array"},
      {json::array({nullptr, nullptr, -1, nullptr}), "invalid value: integer `-1`, expected u32"},
      {json{{"search", 5}, {"page", "x"}}, "invalid type: string \"x\", expected u32"},
      {json{{"Search", 5}}, "ok"},
      {nullptr, "invalid type: null, expected struct Query"},
  };
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(decode_value_outcome<Query>(value), expected) << value;
  }
  // On the text road the same fault gains a position, that of the closing bracket.
  EXPECT_EQ(decode_text_outcome<Query>("[null]"),
            "invalid length 1, expected struct Query with 3 elements at line 1 column 6");
}

TEST(DecodeJsonValueTest, FirstFaultInKeyOrderWins) {
  // A parsed object holds its members in key order, so with two wrong fields the key that sorts
  // first is reported, whatever the declaration order.
  EXPECT_EQ(decode_value_outcome<Sample>(json{{"text", 1}, {"flag", "no"}}),
            "invalid type: string \"no\", expected a boolean");
  // Here the pairs are written with `stamp` first, but the object sorts them, so `big` is met
  // first and its range error hides the 1.5.
  EXPECT_EQ(decode_value_outcome<Sample>(json{{"stamp", 1.5}, {"big", -1}}),
            "invalid value: integer `-1`, expected u64");
}

TEST(DecodeJsonValueTest, DeepValuesAreRefusedWithoutRecursion) {
  // The same limit as for text, counted on the finished value: 128 nested arrays pass and 129 do
  // not.
  EXPECT_EQ(decode_value_outcome<json>(deep_value(128)), "ok");
  EXPECT_EQ(decode_value_outcome<json>(deep_value(129)), "recursion limit exceeded");
  // Far deeper than any stack would take by recursion; built once and only ever moved, since
  // copying or printing it would itself recurse.
  json value = json::object();
  // deep_value returns a temporary, so this assignment moves the 200,000 levels and copies none of
  // them.
  value["skipped"] = deep_value(200'000);
  EXPECT_EQ(decode_value_outcome<json>(value["skipped"]), "recursion limit exceeded");
  value["only"] = "x";
  // Single has no field "skipped", yet an unknown member still counts toward the depth limit.
  // "only" sorts before it and is in order, so reading gets as far as the deep part.
  EXPECT_EQ(decode_value_outcome<Single>(value), "recursion limit exceeded");
  // a fault met before the deep part is the one reported
  value["only"] = 1;
  // "only" is now wrong and comes first in key order, so its type error ends the reading before
  // the deep member is met.
  EXPECT_EQ(decode_value_outcome<Single>(value), "invalid type: integer `1`, expected a string");
}

// Like TextCase, but for decode_text_outcome: `expected` is "ok" or the full error text with its
// position, and the decoded record is not shown.
struct RecordCase {
  std::string text;
  std::string expected;
};

TEST(DecodeJsonTextTest, ObjectAndArrayForms) {
  const std::vector<RecordCase> cases = {
      {R"({"text":"t","flag":false,"big":0,"stamp":0})", "ok"},
      {R"({"stamp":0,"big":0,"flag":false,"text":"t"})", "ok"},
      {R"(["t",false,0,0])", "ok"},
      {R"(["t",false,0,0,1,null,[],{}])", "ok"},
      {R"(["t",false,0,0,1,null,[],{},9])", "trailing characters at line 1 column 29"},
      {R"(["t",false,0,0,1,null,[],{} , 9 ])", "trailing characters at line 1 column 31"},
      {R"(["t",false,0,0,1,null,[],{},])", "trailing comma at line 1 column 29"},
      {R"(["t",false,0,0,1,null,[],{}, @])", "trailing characters at line 1 column 30"},
      {R"(["t",false,0,0,1,null,[],{} x])", "trailing characters at line 1 column 29"},
      {R"(["t",false,0,0,1,null,[],{})",
       "syntax error while parsing array - unexpected end of "
       "input; expected ']' at line 1 column 28"},
      {R"(["t",false,0])",
       "invalid length 3, expected struct Sample with 8 elements at line 1 "
       "column 13"},
      {R"([])", "invalid length 0, expected struct Sample with 8 elements at line 1 column 2"},
      {R"(["t",false,0,0,1,null)",
       "syntax error while parsing array - unexpected end of input; "
       "expected ']' at line 1 column 22"},
      {R"({"text":"t","flag":false,"big":0,"stamp":0,"count":4,"count":5})",
       "duplicate field `count` at line 1 column 60"},
      {R"({"text":"t","flag":false,"big":0})", "missing field `stamp` at line 1 column 33"},
      {R"({})", "missing field `text` at line 1 column 2"},
      {R"({"flag":false,"big":0})", "missing field `text` at line 1 column 22"},
      {R"({"Text":"t","flag":false,"big":0,"stamp":0})",
       "missing field `text` at line 1 column 43"},
      {R"({"te\u0078t":"t","flag":false,"big":0,"stamp":0})", "ok"},
      {"null", "invalid type: null, expected struct Sample at line 1 column 4"},
      {"\"x\"", "invalid type: string \"x\", expected struct Sample at line 1 column 3"},
      {"12", "invalid type: integer `12`, expected struct Sample at line 1 column 2"},
      {R"({"text":"t","flag":false,"big":0,"stamp":0} {})",
       "trailing characters at line 1 column 45"},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_text_outcome<Sample>(c.text), c.expected) << c.text;
}

TEST(DecodeJsonTextTest, SingleFieldRecordSaysElement) {
  // With one field a second element is already too much: in ["a","b"] the refused byte is the
  // quote at column 6. The value road reports the same array as an invalid length, since it can
  // see the size beforehand.
  const std::vector<RecordCase> cases = {
      {R"([])", "invalid length 0, expected struct Single with 1 element at line 1 column 2"},
      {R"(["a"])", "ok"},
      {R"(["a","b"])", "trailing characters at line 1 column 6"},
      {R"({"only":"a","only":"b"})", "duplicate field `only` at line 1 column 18"},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_text_outcome<Single>(c.text), c.expected) << c.text;
}

TEST(DecodeJsonTextTest, UnknownKeysAreSkippedButMustBeWellFormed) {
  // A skipped value goes through the same syntax, number range and UTF-8 checks as one that is
  // kept. Unknown keys are not remembered, so "x" may appear twice, although a repeated known
  // field is refused.
  const std::vector<RecordCase> cases = {
      {R"({"only":"a","x":{"deep":[1,{"y":[null,true]}],"z":"w"},"n":-1.5e3})", "ok"},
      {R"({"x":[],"only":"a","x":{}})", "ok"},
      {R"({"only":"a","x":[1,]})", "trailing comma at line 1 column 20"},
      {R"({"only":"a","x":tru})",
       "syntax error while parsing value - invalid literal at line 1 "
       "column 20"},
      {R"({"only":"a","x":1e999})", "number out of range at line 1 column 21"},
      {"{\"only\":\"a\",\"x\":\"\xFF\"}",
       "syntax error while parsing value - invalid string: "
       "ill-formed UTF-8 byte at line 1 column 18"},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_text_outcome<Single>(c.text), c.expected) << c.text;
}

TEST(DecodeJsonTextTest, FirstFaultInDocumentOrderWins) {
  // Text is read once from front to back and reading ends at the first fault, so a broken tail
  // behind it has no effect. In the last row the record's object is level 1, which makes the 128th
  // bracket level 129; five bytes stand before the brackets, giving column 5 + 128 = 133.
  const std::vector<RecordCase> cases = {
      // a type error before a syntax error
      {R"({"only":5,"x":@})", "invalid type: integer `5`, expected a string at line 1 column 9"},
      {R"([5, @])", "invalid type: integer `5`, expected a string at line 1 column 2"},
      // a repeated key is refused before its (broken) value is read
      {R"({"only":"a","only":@})", "duplicate field `only` at line 1 column 18"},
      {R"({"only":"a","only":[[[[)", "duplicate field `only` at line 1 column 18"},
      // a missing field is found at the closing brace, before trailing data
      {R"({} x)", "missing field `only` at line 1 column 2"},
      {R"({"only":1} x)", "invalid type: integer `1`, expected a string at line 1 column 9"},
      // a syntax error before the field that would be wrong
      {R"({"x":@,"only":5})",
       "syntax error while parsing value - invalid literal at line 1 "
       "column 6"},
      {"{\"only\":5," + std::string(200, '['),
       "invalid type: integer `5`, expected a string at "
       "line 1 column 9"},
      {"{\"x\":" + std::string(200, '[') + "],\"only\":5}",
       "recursion limit exceeded at line 1 column 133"},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_text_outcome<Single>(c.text), c.expected) << c.text;
}

TEST(DecodeJsonTextTest, PositionsPointWhereReadingStopped) {
  // A tab is one column and a line break starts the next line at column 1. In the last row nine
  // bytes come before the Persian text, which fills columns 10 to 19; the quote, the comma, "big"
  // and the colon take 20 to 27, so the last digit of -2 stands at 29.
  const std::vector<RecordCase> cases = {
      // the last digit of a refused number
      {"{\n  \"text\": 12345\n}",
       "invalid type: integer `12345`, expected a string at line 2 "
       "column 15"},
      // the closing quote of a refused string
      {"{\"flag\": \"yes\"}",
       "invalid type: string \"yes\", expected a boolean at line 1 column 14"},
      // the opening bracket of a refused map or sequence
      {"{\"text\": {\"a\": 1}}", "invalid type: map, expected a string at line 1 column 10"},
      {"{\"text\":\n\t[1]}", "invalid type: sequence, expected a string at line 2 column 2"},
      // the closing quote of a repeated key
      {"{\n  \"text\": \"x\",\n  \"text\": 1\n}", "duplicate field `text` at line 3 column 8"},
      // the closing brace when a field is missing, the closing bracket when elements are
      {"{\n}", "missing field `text` at line 2 column 1"},
      {"[\r\n\"t\"\r\n]",
       "invalid length 1, expected struct Sample with 8 elements at line 3 "
       "column 1"},
      // one past the last byte when the text stops early
      {"{\"text\": \"x\"",
       "syntax error while parsing object - unexpected end of input; "
       "expected '}' at line 1 column 13"},
      // columns count bytes: the Persian text is ten bytes
      {"{\"note\":\"\xD9\x85\xD8\xA7\xD9\x88\xD9\x84\xD8\xAA\",\"big\":-2}",
       "invalid value: integer `-2`, expected u64 at line 1 column 29"},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_text_outcome<Sample>(c.text), c.expected) << c.text;
}

TEST(DecodeJsonTextTest, IntegerKinds) {
  // A number that left the integer range was already turned into a double, which is why 2^64 is an
  // invalid type and not an invalid value, and why -9223372036854775809 is shown rounded to
  // ...808.0. For [] and {} the position is column 1: the opening bracket is enough to refuse
  // them.
  const std::vector<RecordCase> u64 = {
      {"0", "ok"},
      {"18446744073709551615", "ok"},
      {"18446744073709551616",
       "invalid type: floating point `18446744073709551616.0`, expected u64 at line 1 column 20"},
      {"-1", "invalid value: integer `-1`, expected u64 at line 1 column 2"},
      {"-9223372036854775808",
       "invalid value: integer `-9223372036854775808`, expected u64 at line 1 column 20"},
      {"-9223372036854775809",
       "invalid type: floating point `-9223372036854775808.0`, expected u64 at line 1 column 20"},
      {"1.0", "invalid type: floating point `1.0`, expected u64 at line 1 column 3"},
      {"1e3", "invalid type: floating point `1000.0`, expected u64 at line 1 column 3"},
      {"-0", "invalid type: floating point `-0.0`, expected u64 at line 1 column 2"},
      {"\"5\"", "invalid type: string \"5\", expected u64 at line 1 column 3"},
      {"true", "invalid type: boolean `true`, expected u64 at line 1 column 4"},
      {"null", "invalid type: null, expected u64 at line 1 column 4"},
      {"[]", "invalid type: sequence, expected u64 at line 1 column 1"},
      {"{}", "invalid type: map, expected u64 at line 1 column 1"},
  };
  for (const auto& c : u64) {
    EXPECT_EQ(decode_text_outcome<std::uint64_t>(c.text), c.expected) << c.text;
  }
  // Between 2^63 and 2^64 - 1 a number is still an exact integer, just too large for i64, so it is
  // an invalid value. From 2^64 on it is a double and the text changes to invalid type.
  const std::vector<RecordCase> i64 = {
      {"0", "ok"},
      {"-1", "ok"},
      {"-9223372036854775808", "ok"},
      {"9223372036854775807", "ok"},
      {"9223372036854775808",
       "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 19"},
      {"18446744073709551615",
       "invalid value: integer `18446744073709551615`, expected i64 at line 1 column 20"},
      {"18446744073709551616",
       "invalid type: floating point `18446744073709551616.0`, expected i64 at line 1 column 20"},
      {"-0", "invalid type: floating point `-0.0`, expected i64 at line 1 column 2"},
      {"0.5", "invalid type: floating point `0.5`, expected i64 at line 1 column 3"},
      {"1E2", "invalid type: floating point `100.0`, expected i64 at line 1 column 3"},
      {"\"1\"", "invalid type: string \"1\", expected i64 at line 1 column 3"},
  };
  for (const auto& c : i64) {
    EXPECT_EQ(decode_text_outcome<std::int64_t>(c.text), c.expected) << c.text;
  }
  const auto exact = decode_json_text<std::vector<std::int64_t>>("[-9223372036854775808, 5]");
  ASSERT_TRUE(exact.ok());
  // The extra parentheses keep the macro from taking the comma inside the braces for the end of
  // its argument.
  EXPECT_EQ(exact.value(),
            (std::vector<std::int64_t>{std::numeric_limits<std::int64_t>::min(), 5}));
}

TEST(DecodeJsonTextTest, DeepInputIsRefusedWithoutRecursion) {
  // Left unclosed on purpose: the depth error has to come before the one about the end of input.
  const std::string deep(1'000'000, '[');
  // The record's own object is the first level, so the 128th "[" after `{"only":"a","x":`
  // (16 bytes) is one too many.
  EXPECT_EQ(decode_text_outcome<Single>("{\"only\":\"a\",\"x\":" + deep),
            "recursion limit exceeded at line 1 column 144");
  // `extra` is a field that is kept, not skipped, and has the same limit. Nine bytes come before
  // the brackets, so the 128th is at 9 + 128 = 137.
  EXPECT_EQ(decode_text_outcome<Sample>("{\"extra\":" + deep),
            "recursion limit exceeded at line 1 column 137");
  // Without a record around it the first bracket is level 1, so one more bracket is allowed than
  // in the cases above.
  EXPECT_EQ(decode_text_outcome<json>(deep), "recursion limit exceeded at line 1 column 129");
  // 128 levels in all, the record's own object included, are fine
  EXPECT_EQ(decode_text_outcome<Single>("{\"only\":\"a\",\"x\":" + nested_arrays(127) + "}"), "ok");
  // One array more than the line above makes 129 levels with the record's object, so closing
  // everything properly does not help.
  EXPECT_EQ(decode_text_outcome<Single>("{\"only\":\"a\",\"x\":" + nested_arrays(128) + "}"),
            "recursion limit exceeded at line 1 column 144");
}

TEST(DecodeJsonTextTest, RecordsInsideRecords) {
  // A fault inside a part is reported with the part's own name and place: the missing `name`
  // points to the closing brace of that part, column 34, not to the end of the document. A list
  // that is null is refused, since `parts` may be left out but is not optional.
  const std::vector<RecordCase> cases = {
      {R"({"parts":[{"name":"a"},["b",2],{"name":"c","level":null}]})", "ok"},
      {R"({"parts":[{"name":"a"},{"level":1}]})", "missing field `name` at line 1 column 34"},
      {R"({"parts":[["a",256]]})", "invalid value: integer `256`, expected u8 at line 1 column 18"},
      {R"({"parts":[[]]})",
       "invalid length 0, expected struct Part with 2 elements at line 1 "
       "column 12"},
      {R"({"parts":["a"]})",
       "invalid type: string \"a\", expected struct Part at line 1 column 13"},
      {R"({"parts":null})", "invalid type: null, expected a sequence at line 1 column 13"},
      {R"({"parts":[null]})", "invalid type: null, expected struct Part at line 1 column 14"},
  };
  for (const auto& c : cases) {
    // Cuts off the closing brace and appends the required fields, so the first row can be a
    // complete record while the rows stay short. The added text comes after the faults, which
    // leaves their columns as they are.
    EXPECT_EQ(decode_text_outcome<Sample>(c.text.substr(0, c.text.size() - 1) +
                                          R"(,"text":"","flag":true,"big":1,"stamp":1})"),
              c.expected)
        << c.text;
  }
}

TEST(DecodeJsonTextTest, DefaultsAndOptionals) {
  // Holds the four required fields and nothing else, so the checks below see what a record keeps
  // when a field is absent.
  const auto minimal = decode_json_text<Sample>(R"({"text":"","flag":true,"big":1,"stamp":-1})");
  ASSERT_TRUE(minimal.ok());
  EXPECT_EQ(minimal->count, 7u);  // the member's own initializer
  EXPECT_EQ(minimal->note, std::nullopt);
  EXPECT_TRUE(minimal->parts.empty());
  EXPECT_TRUE(minimal->extra.is_null());

  // Present but empty values must not be taken for absent ones: "" gives an optional that holds an
  // empty string, and 0 replaces the default of 7.
  const auto given = decode_json_text<Sample>(
      R"({"text":"","flag":true,"big":1,"stamp":-1,"note":"","count":0,"extra":[1,"x"]})");
  ASSERT_TRUE(given.ok());
  EXPECT_EQ(given->note, std::optional<std::string>(""));
  EXPECT_EQ(given->count, 0u);
  EXPECT_EQ(given->extra, json::array({1, "x"}));

  // a defaulted field's null goes to its kind, which refuses it
  EXPECT_EQ(decode_text_outcome<Sample>(R"({"count":null})"),
            "invalid type: null, expected u32 at line 1 column 13");
  // a repeated optional is refused even when the first one was null
  EXPECT_EQ(decode_text_outcome<Sample>(R"({"note":null,"note":"x"})"),
            "duplicate field `note` at line 1 column 19");
}

TEST(DecodeJsonTextTest, CustomKindIsJudgedAsAWhole) {
  // The value is read to its end before Terms judges it, so the position is its last byte: column
  // 16, the closing bracket, for ["a",1], and not the 1 at column 15. Null never gets that far,
  // since the optional around Terms accepts it first.
  const std::vector<RecordCase> cases = {
      {R"({"genre":"RPG"})", "ok"},
      {R"({"genre":["RPG","Action "]})", "ok"},
      {R"({"genre":[]})", "ok"},
      {R"({"genre":null})", "ok"},
      {R"({"genre":5})",
       "data did not match any variant of untagged enum Terms at line 1 column 10"},
      {R"({"genre":["a",1]})",
       "data did not match any variant of untagged enum Terms at line 1 "
       "column 16"},
      {R"({"genre":{"a":1}})",
       "data did not match any variant of untagged enum Terms at line 1 "
       "column 16"},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_text_outcome<Query>(c.text), c.expected) << c.text;
  // The inner braces make the array ["RPG"], not the text "RPG", so `many` has to come out true.
  const auto many = decode_json_value<Query>(json{{"genre", {"RPG"}}});
  ASSERT_TRUE(many.ok());
  EXPECT_EQ(many->genre, (Terms{{"RPG"}, true}));
  // The single entry is written as a list again because `many` survived. Members follow the field
  // list, `search` before `genre`, not the byte order that to_json_text gives.
  EXPECT_EQ(write_record_json(many.value()), R"({"search":null,"genre":["RPG"],"page":null})");
}

TEST(DecodeJsonTextTest, EmptyTextIsRefused) {
  EXPECT_FALSE(decode_json_text<Single>("").ok());
  EXPECT_FALSE(decode_json_text<Single>(" \n").ok());
  // Empty text is not an empty JSON string, which would need its two quotes, so even a plain
  // string cannot be read from it.
  EXPECT_FALSE(decode_json_text<std::string>("").ok());
}

// ---- Writers ---------------------------------------------------------------------------------

TEST(WriteRecordJsonTest, KeepsFieldOrderAndWritesAbsentAsNull) {
  // `extra` is built with "b" before "a" and comes out sorted, while the record's own members keep
  // the order of the field list. Both rules show in the one expected text.
  const Sample sample{
      "t\"", false,        18446744073709551615ULL,           -9,
      3,     std::nullopt, {{"p", 255}, {"q", std::nullopt}}, json{{"b", 1}, {"a", 2}}};
  EXPECT_EQ(write_record_json(sample),
            R"({"text":"t\"","flag":false,"big":18446744073709551615,"stamp":-9,"count":3,)"
            R"("note":null,"parts":[{"name":"p","level":255},{"name":"q","level":null}],)"
            R"("extra":{"a":2,"b":1}})");
  EXPECT_EQ(write_record_json(Single{"x"}), R"({"only":"x"})");
  // A list at the top level is written as a plain array of records.
  EXPECT_EQ(write_record_json(std::vector<Single>{{"a"}, {"b"}}), R"([{"only":"a"},{"only":"b"}])");
  // C3 wants a second byte and a space is not one, so just the C3 is replaced and the space after
  // it stays.
  EXPECT_EQ(write_record_json(Single{std::string("bad \xC3 byte")}),
            "{\"only\":\"bad \xEF\xBF\xBD byte\"}");
}

TEST(WritePrettyJsonTest, TwoSpacesAndNoFinalLineBreak) {
  // Has a list with one record and an empty array, to show both layouts: the nested members are
  // indented by two more spaces per level, and the empty array stays "[]" on its line. The text
  // ends with the closing brace.
  const Sample sample{"t", true, 1, 2, 3, std::string("n"), {{"p", std::nullopt}}, json::array()};
  EXPECT_EQ(write_pretty_json(sample),
            "{\n"
            "  \"text\": \"t\",\n"
            "  \"flag\": true,\n"
            "  \"big\": 1,\n"
            "  \"stamp\": 2,\n"
            "  \"count\": 3,\n"
            "  \"note\": \"n\",\n"
            "  \"parts\": [\n"
            "    {\n"
            "      \"name\": \"p\",\n"
            "      \"level\": null\n"
            "    }\n"
            "  ],\n"
            "  \"extra\": []\n"
            "}");
}

TEST(WriteRecordJsonTest, RoundTrips) {
  // The first sample is all defaults. The second takes the limits of the integer fields and pairs
  // that are easily mixed up: an empty note, which is not an absent one, and a level of 0 beside a
  // level of nullopt. 1.5 is exact in binary, so it can be compared after the trip.
  const std::vector<Sample> samples = {
      {},
      {"\xD9\x85 \t\\ \"",
       true,
       std::numeric_limits<std::uint64_t>::max(),
       std::numeric_limits<std::int64_t>::min(),
       std::numeric_limits<std::uint32_t>::max(),
       std::string(),
       {{"", 0}, {"x", std::nullopt}},
       json{{"k", {1.5, nullptr, "v"}}}},
  };
  for (const auto& sample : samples) {
    // Both layouts must read back to the same record, as the added spaces and line breaks carry no
    // meaning.
    for (const std::string& text : {write_record_json(sample), write_pretty_json(sample)}) {
      const auto back = decode_json_text<Sample>(text);
      ASSERT_TRUE(back.ok()) << back.error().text() << "\n" << text;
      EXPECT_EQ(back.value(), sample) << text;
    }
  }
}

TEST(JsonTest, RequestBodyIsCompactAndSortedAtEveryDepth) {
  nlohmann::json body;
  body["newPassword"] = "b";
  body["currentPassword"] = "a";
  // nlohmann turns a braced list into an object when each element is a pair that starts with a
  // string, and otherwise into an array, so these braces make two nested objects.
  body["nested"] = {{"z", 1}, {"a", {{"y", true}, {"b", nullptr}}}};
  body["list"] = nlohmann::json::array({nlohmann::json{{"k2", 2}, {"k1", 1}}});
  body["name"] = "\xd9\x85\xd8\xa7\xd9\x88\xd9\x84\xd8\xaa";
  // The expected text is in three pieces because a raw literal does not resolve \x escapes; the
  // Persian bytes need an ordinary one between them.
  EXPECT_EQ(to_json_text(body), R"({"currentPassword":"a","list":[{"k1":1,"k2":2}],"name":")"
                                "\xd9\x85\xd8\xa7\xd9\x88\xd9\x84\xd8\xaa"
                                R"(","nested":{"a":{"b":null,"y":true},"z":1},"newPassword":"b"})");
}

TEST(JsonTest, RequestBodyKeysInByteOrder) {
  // Upper case before lower case, and a non-ASCII key after all ASCII ones.
  nlohmann::ordered_json built;
  // ordered_json keeps the order of insertion, so without sorting in to_json_text this key would
  // be written first. By bytes the order is 42, 61, 62, D8.
  built["\xd8\xa7"] = 1;
  built["b"] = 2;
  built["B"] = 3;
  built["a"] = 4;
  EXPECT_EQ(to_json_text(built), "{\"B\":3,\"a\":4,\"b\":2,\"\xd8\xa7\":1}");
}

TEST(JsonTest, RequestBodyWithInvalidUtf8DoesNotThrow) {
  // The literal is split after \xff because a hex escape takes all the hex digits that follow, and
  // "b" is one of them.
  const nlohmann::json body = {{"x", std::string("a\xff"
                                                 "b")}};
  std::string text;
  // The library's own dump throws on bad UTF-8 unless told otherwise. The result is assigned
  // inside the macro so that it can be compared afterwards, which is why `text` is declared
  // outside.
  EXPECT_NO_THROW(text = to_json_text(body));
  EXPECT_EQ(text,
            "{\"x\":\"a\xef\xbf\xbd"
            "b\"}");
}

TEST(JsonTest, RequestBodyOfAnEmptyObject) {
  // An object without members is still written as an object, not as null.
  EXPECT_EQ(to_json_text(nlohmann::json::object()), "{}");
}

}  // namespace
}  // namespace mavlet
