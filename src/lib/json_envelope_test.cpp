/*
 * Checks how the envelope records decode from text, both when they succeed and when they are
 * refused. Successful cases compare the decoded structs. Refusals run through tables of input and
 * exact outcome text, position included, so a change to a message, a field order or the column
 * rule in the reader shows up here. Columns count bytes from 1.
 */
#include "lib/json_envelope.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lib/pack_records.hpp"
#include "testing/json_checks.hpp"

namespace mavlet {
namespace {

using testing::decode_text_outcome;

// 46 bytes long; columns 61, 49 and 57 in the refusal table below depend on that length.
const std::string kSig = R"({"algo":"ed25519","value":"c2ln","keyId":"k1"})";

struct Case {
  std::string text;
  std::string expected;
};

TEST(EnvelopeTest, ReadsTheRecordFromData) {
  // The skipped "meta" value nests an array and an object, so skipping has to consume its matching
  // brackets; stopping early would take an inner brace for the end of the envelope.
  const auto decoded = decode_json_text<Envelope<Sig>>(R"({"data":)" + kSig +
                                                       R"(,"meta":{"requestId":"r","n":[1,{}]}})");
  ASSERT_TRUE(decoded.ok()) << decoded.error().text();
  EXPECT_EQ(decoded->data, (Sig{"ed25519", "c2ln", "k1"}));

  // an array holding the record is an Envelope too
  const auto array_form = decode_json_text<Envelope<Sig>>("[" + kSig + "]");
  ASSERT_TRUE(array_form.ok()) << array_form.error().text();
  EXPECT_EQ(array_form->data, decoded->data);
}

TEST(EnvelopeTest, Refusals) {
  // In the first case `{"data":` takes 8 bytes and the record 46, so the comma is byte 55 and the
  // repeated key's closing quote byte 61.
  const std::vector<Case> cases = {
      {R"({"data":)" + kSig + R"(,"data":)" + kSig + "}",
       "duplicate field `data` at line 1 column 61"},
      {R"({"data":null})", "invalid type: null, expected struct Sig at line 1 column 12"},
      {R"({"meta":1})", "missing field `data` at line 1 column 10"},
      {"null", "invalid type: null, expected struct Envelope at line 1 column 4"},
      {"[]", "invalid length 0, expected struct Envelope with 1 element at line 1 column 2"},
      {"[" + kSig + ",1]", "trailing characters at line 1 column 49"},
      {R"({"data":"x"})", "invalid type: string \"x\", expected struct Sig at line 1 column 11"},
      {"",
       "syntax error while parsing value - unexpected end of input; expected '[', '{', or a "
       "literal at line 1 column 1"},
      {R"({"data":)" + kSig + "} []", "trailing characters at line 1 column 57"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode_text_outcome<Envelope<Sig>>(c.text), c.expected) << c.text;
  }
  // an empty body is refused on the untyped road as well
  EXPECT_FALSE(parse_json("").ok());
  // Space, CR and LF may surround a value but do not replace one.
  EXPECT_FALSE(parse_json(" \r\n").ok());
}

TEST(ErrEnvelopeTest, CodeAndMessage) {
  const std::string persian =
      "\xD8\xB1\xD9\x85\xD8\xB2 \xD8\xA7\xD8\xB4\xD8\xAA\xD8\xA8\xD8\xA7\xD9\x87";
  const auto decoded =
      decode_json_text<ErrEnvelope>(R"({"error":{"code":"AUTH_INVALID","message":")" + persian +
                                    R"(","details":{"field":["email"]}}})");
  ASSERT_TRUE(decoded.ok()) << decoded.error().text();
  EXPECT_EQ(decoded->error, (ErrBody{"AUTH_INVALID", persian}));

  // Array elements fill fields in declaration order, so swapping the two entries of ErrBody's
  // field tuple would swap code and message here.
  const auto array_forms = decode_json_text<ErrEnvelope>(R"([["X","Y"]])");
  ASSERT_TRUE(array_forms.ok());
  EXPECT_EQ(array_forms->error, (ErrBody{"X", "Y"}));
}

TEST(ErrEnvelopeTest, Refusals) {
  // Missing fields are reported when the inner record closes: in the first case at its own brace,
  // byte 21, not the outer one at 22.
  const std::vector<Case> cases = {
      {R"({"error":{"code":"X"}})", "missing field `message` at line 1 column 21"},
      {R"({"error":{"message":"Y"}})", "missing field `code` at line 1 column 24"},
      {R"({"error":{"code":"X","message":null}})",
       "invalid type: null, expected a string at line 1 column 35"},
      {R"({"error":{"code":7,"message":"Y"}})",
       "invalid type: integer `7`, expected a string at line 1 column 18"},
      {R"({"error":"X"})",
       "invalid type: string \"X\", expected struct ErrBody at line 1 column 12"},
      {R"({"data":{}})", "missing field `error` at line 1 column 11"},
      {R"([])", "invalid length 0, expected struct ErrEnvelope with 1 element at line 1 column 2"},
      {R"([["X"]])",
       "invalid length 1, expected struct ErrBody with 2 elements at line 1 column 6"},
      {"<html>502</html>", "syntax error while parsing value - invalid literal at line 1 column 1"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(decode_text_outcome<ErrEnvelope>(c.text), c.expected) << c.text;
}

}  // namespace
}  // namespace mavlet
