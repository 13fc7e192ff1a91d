/*
 * Checks how the pack records are read from JSON and written back, with each record's field table
 * deciding which texts are accepted and which exact error a refused one gives. Refusal tests run
 * tables of cases through decode_text_outcome and compare the whole message, line and column
 * included, so a change in wording or in the point where reading stops shows up here. Accepted
 * texts are decoded with decode_json_text and compared by value through the records' own equality.
 * Two helpers build a ticket and an install record around one varying number, which keeps the
 * column arithmetic the same from case to case. The last two tests go the other way, fixing the
 * written form and then reading written text back.
 */
#include "lib/pack_records.hpp"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lib/json_envelope.hpp"
#include "testing/json_checks.hpp"

namespace mavlet {
namespace {

using testing::decode_text_outcome;

// One row of a decoding table, used for whichever record type the surrounding loop names.
struct Case {
  std::string text;
  // Either the word ok or the complete error text; a partial match does not pass.
  std::string expected;
};

// A ticket whose `sizeBytes` is written as given.
std::string ticket_with_size(const std::string& size) {
  // The size goes in as raw JSON, so a string value must bring its own quotes. The other fields
  // are valid, which leaves the size as the one possible cause of a refusal.
  return R"({"productId":"p","version":"1.0","url":"https://cdn/x","expiresAt":"2026-01-01",)"
         R"("sizeBytes":)" +
         size +
         R"(,"checksum":{"algo":"sha256","value":"ab"},)"
         R"("signature":{"algo":"ed25519","value":"c2ln","keyId":"k1"}})";
}

// An install record with `installedAtUnix` and the member `extra` (placed first) as given.
std::string install_record(const std::string& installed_at, const std::string& extra = "") {
  // A non-empty `extra` must end with its own comma, because "productId" follows directly. Without
  // it the number starts after 92 characters, so a value of n characters ends at column 92 + n,
  // and a one-digit record is 94 characters long.
  return "{" + extra +
         R"("productId":"p","version":"1","gameDir":"/g","files":["a"],"backedUp":[],)"
         R"("installedAtUnix":)" +
         installed_at + "}";
}

TEST(ReleaseManifestTest, Decoding) {
  // With "checkFiles" left out the list comes back empty, while "packs" has to be present even
  // when it holds nothing.
  const auto minimal =
      decode_json_text<ReleaseManifest>(R"({"productId":"p","version":"1","packs":[]})");
  // ASSERT ends the test here on failure, so value() is not asked of a result that holds an error.
  ASSERT_TRUE(minimal.ok()) << minimal.error().text();
  EXPECT_EQ(minimal.value(), (ReleaseManifest{"p", "1", {}, {}}));

  // Objects and positional arrays may be mixed within one list: the second check file and the
  // second pack are arrays whose elements follow the order of the field table. The unknown "extra"
  // object is skipped.
  const auto full = decode_json_text<ReleaseManifest>(
      R"({"productId":"p","version":"1","checkFiles":[{"path":"bin/game.exe","md5":"0f"},)"
      R"(["data.pak","1a",""]],"packs":[{"component":"","sizeBytes":0},["voice",5]],"extra":{}})");
  ASSERT_TRUE(full.ok()) << full.error().text();
  // The first check file has no component and the second has the empty one; the two compare
  // unequal, so mixing them up fails here.
  EXPECT_EQ(full.value(),
            (ReleaseManifest{"p",
                             "1",
                             {{"bin/game.exe", "0f", std::nullopt}, {"data.pak", "1a", ""}},
                             {{"", 0}, {"voice", 5}}}));

  // A missing field is reported at the closing brace of the object that lacks it. For the pack
  // without "component" that is the inner brace at column 55, not the end of the text. A wrong
  // type is reported at the end of the value: null after the 44 characters up to "checkFiles":
  // ends at column 48. A surplus array element is reported where it starts, so the 0 after four
  // elements gives column 16, one past its comma.
  const std::vector<Case> cases = {
      {R"({"productId":"p","version":"1","checkFiles":null,"packs":[]})",
       "invalid type: null, expected a sequence at line 1 column 48"},
      {R"({"productId":"p","version":"1"})", "missing field `packs` at line 1 column 31"},
      {R"({"version":"1","packs":[]})", "missing field `productId` at line 1 column 26"},
      {R"({"productId":"p","version":"1","packs":null})",
       "invalid type: null, expected a sequence at line 1 column 43"},
      {R"({"productId":"p","version":"1","packs":[{"sizeBytes":1}]})",
       "missing field `component` at line 1 column 55"},
      // a defaulted element before a required one counts as read
      {R"(["p","1"])",
       "invalid length 3, expected struct ReleaseManifest with 4 elements at line 1 "
       "column 9"},
      {R"(["p","1",[]])",
       "invalid length 3, expected struct ReleaseManifest with 4 elements at "
       "line 1 column 12"},
      {R"(["p"])",
       "invalid length 1, expected struct ReleaseManifest with 4 elements at line 1 "
       "column 5"},
      {R"([])",
       "invalid length 0, expected struct ReleaseManifest with 4 elements at line 1 "
       "column 2"},
      {R"(["p","1",[],[]])", "ok"},
      {R"(["p","1",[],[],0])", "trailing characters at line 1 column 16"},
  };
  // EXPECT lets the loop go on after a mismatch, and the streamed text tells which row failed.
  for (const auto& c : cases) {
    EXPECT_EQ(decode_text_outcome<ReleaseManifest>(c.text), c.expected) << c.text;
  }
}

TEST(ReleasePackTest, Decoding) {
  // The empty component and a size of zero are ordinary values, not signs of a missing field.
  const auto empty_component = decode_json_text<ReleasePack>(R"({"component":"","sizeBytes":0})");
  ASSERT_TRUE(empty_component.ok());
  EXPECT_EQ(empty_component.value(), (ReleasePack{"", 0}));
  const auto array_form = decode_json_text<ReleasePack>(R"(["",5])");
  ASSERT_TRUE(array_form.ok());
  EXPECT_EQ(array_form.value(), (ReleasePack{"", 5}));

  // A negative size is still an integer, so the message speaks of an invalid value, whereas null
  // for the component is an invalid type.
  const std::vector<Case> cases = {
      {R"({"sizeBytes":0})", "missing field `component` at line 1 column 15"},
      {R"({"component":null,"sizeBytes":0})",
       "invalid type: null, expected a string at line 1 column 17"},
      {R"({"component":"x","sizeBytes":-1})",
       "invalid value: integer `-1`, expected u64 at line 1 column 31"},
      {R"(["x"])",
       "invalid length 1, expected struct ReleasePack with 2 elements at line 1 "
       "column 5"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(decode_text_outcome<ReleasePack>(c.text), c.expected) << c.text;
}

TEST(CheckFileTest, ComponentIsOptional) {
  // An absent key, an explicit null and an array that stops early give the same result, no
  // component. The empty string stays a value of its own. The array may stop early because the
  // optional field is the last one.
  const std::vector<std::pair<std::string, CheckFile>> decoded = {
      {R"({"path":"a","md5":"b"})", {"a", "b", std::nullopt}},
      {R"({"path":"a","md5":"b","component":null})", {"a", "b", std::nullopt}},
      {R"({"path":"a","md5":"b","component":""})", {"a", "b", ""}},
      {R"(["a","b"])", {"a", "b", std::nullopt}},
      {R"(["a","b",null])", {"a", "b", std::nullopt}},
      {R"(["a","b","voice"])", {"a", "b", "voice"}},
  };
  for (const auto& [text, expected] : decoded) {
    const auto file = decode_json_text<CheckFile>(text);
    // A failure here leaves the whole test, so the refused cases below are not run either.
    ASSERT_TRUE(file.ok()) << text << ": " << file.error().text();
    EXPECT_EQ(file.value(), expected) << text;
  }
  // A key counts as seen even when its value was null, so a null followed by "x" is a duplicate
  // and not a late assignment. The error comes at the end of the second key, before its value is
  // read: the first value "x" ends at column 37, the comma is 38, and the 11 characters of the
  // quoted key end at 49. The array message counts the optional field too, hence 3 elements.
  const std::vector<Case> cases = {
      {R"({"path":"a","md5":"b","component":"x","component":null})",
       "duplicate field `component` at line 1 column 49"},
      {R"({"path":"a","md5":"b","component":null,"component":"x"})",
       "duplicate field `component` at line 1 column 50"},
      {R"({"path":"a","md5":"b","component":5})",
       "invalid type: integer `5`, expected a string at line 1 column 35"},
      {R"({"path":"a"})", "missing field `md5` at line 1 column 12"},
      {R"(["a"])",
       "invalid length 1, expected struct CheckFile with 3 elements at line 1 column 5"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(decode_text_outcome<CheckFile>(c.text), c.expected) << c.text;
}

TEST(TicketTest, SizeBytesIsAnExactU64) {
  // This is 2^64 - 1, the largest value the field can hold. A reader that went through a double
  // would round it to 2^64 and lose the exact size.
  const auto largest = decode_json_text<Ticket>(ticket_with_size("18446744073709551615"));
  ASSERT_TRUE(largest.ok()) << largest.error().text();
  EXPECT_EQ(largest->sizeBytes, std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(largest->checksum, (Checksum{"sha256", "ab"}));
  EXPECT_EQ(largest->signature, (Sig{"ed25519", "c2ln", "k1"}));

  // `sizeBytes` ends at column 92 + the length of its text
  const std::vector<std::pair<std::string, std::string>> refused = {
      {"18446744073709551616",
       "invalid type: floating point `18446744073709551616.0`, expected u64 at line 1 column 112"},
      {"-1", "invalid value: integer `-1`, expected u64 at line 1 column 94"},
      {"1.0", "invalid type: floating point `1.0`, expected u64 at line 1 column 95"},
      {"1e3", "invalid type: floating point `1000.0`, expected u64 at line 1 column 95"},
      {"-0", "invalid type: floating point `-0.0`, expected u64 at line 1 column 94"},
      {"\"5\"", "invalid type: string \"5\", expected u64 at line 1 column 95"},
      {"null", "invalid type: null, expected u64 at line 1 column 96"},
  };
  for (const auto& [size, expected] : refused) {
    EXPECT_EQ(decode_text_outcome<Ticket>(ticket_with_size(size)), expected) << size;
  }
}

TEST(TicketTest, Fields) {
  // Empty texts pass because decoding looks at presence and type, not content. The nested checksum
  // and signature are given as arrays, so the positional form works inside an object as well.
  const std::string empty_texts =
      R"({"productId":"p","version":"v","url":"","expiresAt":"","sizeBytes":1,)"
      R"("checksum":["sha256",""],"signature":["","",""]})";
  const auto decoded = decode_json_text<Ticket>(empty_texts);
  ASSERT_TRUE(decoded.ok()) << decoded.error().text();
  EXPECT_EQ(decoded->url, "");
  EXPECT_EQ(decoded->expiresAt, "");

  // A checksum squeezed into one string is not taken apart; it is a type error at the end of that
  // string. The missing "keyId" is reported at the signature's own closing brace, column 143. For
  // an empty object the first field in table order is the one named.
  const std::vector<Case> cases = {
      {R"({"productId":"p","version":"v","url":"u","expiresAt":"e","sizeBytes":1,)"
       R"("checksum":{"algo":"a","value":"b"}})",
       "missing field `signature` at line 1 column 107"},
      {R"({"productId":"p","version":"v","url":"u","expiresAt":"e","sizeBytes":1,)"
       R"("checksum":"sha256:ab","signature":{"algo":"a","value":"b","keyId":"k"}})",
       "invalid type: string \"sha256:ab\", expected struct Checksum at line 1 column 93"},
      {R"({"productId":"p","version":"v","url":"u","expiresAt":"e","sizeBytes":1,)"
       R"("checksum":{"algo":"a","value":"b"},"signature":{"algo":"a","value":"b"}})",
       "missing field `keyId` at line 1 column 143"},
      {"{}", "missing field `productId` at line 1 column 2"},
      {"[]", "invalid length 0, expected struct Ticket with 7 elements at line 1 column 2"},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_text_outcome<Ticket>(c.text), c.expected) << c.text;

  // the reply's data must hold the ticket itself
  EXPECT_EQ(decode_text_outcome<Envelope<Ticket>>(R"({"data":null})"),
            "invalid type: null, expected struct Ticket at line 1 column 12");
  // An empty array is taken as a manifest in positional form with no elements, so the complaint is
  // about length and not about type.
  EXPECT_EQ(
      decode_text_outcome<Envelope<ReleaseManifest>>(R"({"data":[]})"),
      "invalid length 0, expected struct ReleaseManifest with 4 elements at line 1 column 10");
  // The same text inside an envelope must give the same ticket as it does bare.
  const auto wrapped = decode_json_text<Envelope<Ticket>>(R"({"data":)" + empty_texts + "}");
  ASSERT_TRUE(wrapped.ok());
  EXPECT_EQ(wrapped->data, decoded.value());
}

TEST(SidecarTest, ReadsTheChecksumAlone) {
  // Skipping has to work for null, numbers and nested values alike, and wherever "sha256" stands
  // among the other keys. The positional form has a single element because the table has a single
  // field.
  const std::vector<std::string> accepted = {
      R"({"component":null,"productId":"p","sha256":"ab","sizeBytes":5,"version":"1"})",
      R"({"component":"v","productId":"p","sha256":"ab","sizeBytes":5,"version":"1",)"
      R"("more":{"list":[1,{"x":null}],"k":"v"}})",
      R"(["ab"])",
  };
  for (const auto& text : accepted) {
    const auto sidecar = decode_json_text<Sidecar>(text);
    ASSERT_TRUE(sidecar.ok()) << text << ": " << sidecar.error().text();
    EXPECT_EQ(sidecar->sha256, "ab");
  }
  // Keys that the record does not know cannot stand in for the missing checksum. In the array form
  // nothing is skipped: a second element is trailing text, reported at column 7 where it starts.
  const std::vector<Case> cases = {
      {R"({"component":null,"productId":"p","sizeBytes":5,"version":"1"})",
       "missing field `sha256` at line 1 column 62"},
      {R"({"sha256":null})", "invalid type: null, expected a string at line 1 column 14"},
      {"{}", "missing field `sha256` at line 1 column 2"},
      {"[]", "invalid length 0, expected struct Sidecar with 1 element at line 1 column 2"},
      {R"(["ab","cd"])", "trailing characters at line 1 column 7"},
      // a skipped key's value must still be well-formed
      {R"({"sha256":"ab","sizeBytes":5.})",
       "syntax error while parsing value - invalid number; "
       "expected digit after '.' at line 1 column 30"},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_text_outcome<Sidecar>(c.text), c.expected) << c.text;
}

TEST(ReleaseSidecarTest, Decoding) {
  // Two elements are enough here because the last two fields may both be absent; the same array is
  // refused for ReleaseManifest, whose last field is required. Null in third place means no
  // component, just as under its key.
  const std::vector<std::pair<std::string, ReleaseSidecar>> decoded = {
      {R"({"productId":"p","version":"1"})", {"p", "1", std::nullopt, {}}},
      {R"(["p","1"])", {"p", "1", std::nullopt, {}}},
      {R"(["p","1",null])", {"p", "1", std::nullopt, {}}},
      {R"(["p","1","voice",[["a","b"]]])", {"p", "1", "voice", {{"a", "b", std::nullopt}}}},
      {R"({"productId":"p","version":"1","component":null,"checkFiles":[{"path":"a","md5":"b"}]})",
       {"p", "1", std::nullopt, {{"a", "b", std::nullopt}}}},
  };
  for (const auto& [text, expected] : decoded) {
    const auto sidecar = decode_json_text<ReleaseSidecar>(text);
    ASSERT_TRUE(sidecar.ok()) << text << ": " << sidecar.error().text();
    EXPECT_EQ(sidecar.value(), expected) << text;
  }
  // Being allowed to leave out "checkFiles" does not allow null for it, unlike "component", which
  // accepts both.
  const std::vector<Case> cases = {
      {R"({"productId":"p","version":"1","checkFiles":null})",
       "invalid type: null, expected a sequence at line 1 column 48"},
      {R"(["p"])",
       "invalid length 1, expected struct ReleaseSidecar with 4 elements at line 1 "
       "column 5"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode_text_outcome<ReleaseSidecar>(c.text), c.expected) << c.text;
  }
}

TEST(InstallRecordTest, Decoding) {
  // The helper writes neither "component" nor "createdFolders", so this also covers a record
  // without the folder list: it reads as an empty list instead of failing.
  const auto without_component = decode_json_text<InstallRecord>(install_record("1700000000"));
  ASSERT_TRUE(without_component.ok()) << without_component.error().text();
  EXPECT_EQ(without_component.value(),
            (InstallRecord{"p", "1", std::nullopt, "/g", {"a"}, {}, 1700000000, {}}));

  // The time is signed, so one second before the epoch is accepted, unlike a negative pack size.
  const auto negative = decode_json_text<InstallRecord>(install_record("-1"));
  ASSERT_TRUE(negative.ok());
  EXPECT_EQ(negative->installedAtUnix, -1);

  // 9223372036854775808 is 2^63, one past the signed maximum but still within an unsigned 64-bit
  // integer, so it is refused for its value and not as floating point. The extra "files",
  // "backedUp" and "component" members come first and fail on their type straight away; the
  // helper's later "files" is never reached and no duplicate is reported. In the array form the
  // optional component counts as read, so two elements give length 3. Seven elements suffice,
  // since the eighth, "createdFolders", has a default.
  const std::vector<Case> cases = {
      {install_record("9223372036854775808"),
       "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 111"},
      {install_record("-0"),
       "invalid type: floating point `-0.0`, expected i64 at line 1 column 94"},
      {install_record("1", R"("files":null,)"),
       "invalid type: null, expected a sequence at line 1 "
       "column 13"},
      {install_record("1", R"("backedUp":[1],)"),
       "invalid type: integer `1`, expected a string at "
       "line 1 column 14"},
      {install_record("1", R"("component":1,)"),
       "invalid type: integer `1`, expected a string at "
       "line 1 column 14"},
      // keys match exactly: the other case is skipped, and the real key is then missing
      {R"({"ProductId":"p","version":"1","gameDir":"/g","files":[],"backedUp":[],)"
       R"("installedAtUnix":1})",
       "missing field `productId` at line 1 column 91"},
      {R"(["p","1"])",
       "invalid length 3, expected struct InstallRecord with 8 elements at line 1 "
       "column 9"},
      {R"(["p","1",null])",
       "invalid length 3, expected struct InstallRecord with 8 elements at "
       "line 1 column 14"},
      {R"(["p"])",
       "invalid length 1, expected struct InstallRecord with 8 elements at line 1 "
       "column 5"},
      {R"([])",
       "invalid length 0, expected struct InstallRecord with 8 elements at line 1 "
       "column 2"},
      {R"(["p","1",null,"/g",[],[],0])", "ok"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode_text_outcome<InstallRecord>(c.text), c.expected) << c.text;
  }
}

TEST(PackFilesTest, OnlyTheRecordItself) {
  // A one-digit time makes the record 94 characters long, so whatever follows directly is reported
  // at column 95.
  const std::string record = install_record("5");
  const std::vector<Case> cases = {
      {"\n" + record + " \r\n\t", "ok"},
      {record + record, "trailing characters at line 1 column 95"},
      {record + "\n{}", "trailing characters at line 2 column 1"},
      {"\xEF\xBB\xBF" + record, "unexpected byte order mark at line 1 column 1"},
      {record + std::string(1, '\0'), "trailing characters at line 1 column 95"},
      {record + std::string(1, '\0') + "garbage", "trailing characters at line 1 column 95"},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_text_outcome<InstallRecord>(c.text), c.expected);
  // The byte order mark and trailing text are refused for the other two file records as well, not
  // just for the install record.
  EXPECT_EQ(decode_text_outcome<Sidecar>("\xEF\xBB\xBF{\"sha256\":\"ab\"}"),
            "unexpected byte order mark at line 1 column 1");
  EXPECT_EQ(decode_text_outcome<ReleaseSidecar>(R"({"productId":"p","version":"1"}{})"),
            "trailing characters at line 1 column 32");
}

TEST(PackRecordsWritingTest, FilesAsTheJobsWriteThem) {
  // Absence is written in two ways: the sidecar's own component becomes null, while a check file
  // without one has no such key at all. The check file with the empty component keeps its key, so
  // the difference survives in the file.
  const ReleaseSidecar sidecar{"p", "1", std::nullopt, {{"a", "b", std::nullopt}, {"c", "d", ""}}};
  EXPECT_EQ(write_record_json(sidecar),
            R"({"productId":"p","version":"1","component":null,"checkFiles":)"
            R"([{"path":"a","md5":"b"},{"path":"c","md5":"d","component":""}]})");

  // Keys come out in the order of the field table, which puts "createdFolders" last, and an empty
  // list is still written as []. The indent is two spaces a level, with no newline after the
  // closing brace.
  const InstallRecord record{"p", "1", std::nullopt, "/g", {"a", "b"}, {"a"}, -5, {}};
  EXPECT_EQ(write_pretty_json(record),
            "{\n"
            "  \"productId\": \"p\",\n"
            "  \"version\": \"1\",\n"
            "  \"component\": null,\n"
            "  \"gameDir\": \"/g\",\n"
            "  \"files\": [\n"
            "    \"a\",\n"
            "    \"b\"\n"
            "  ],\n"
            "  \"backedUp\": [\n"
            "    \"a\"\n"
            "  ],\n"
            "  \"installedAtUnix\": -5,\n"
            "  \"createdFolders\": []\n"
            "}");
}

TEST(PackRecordsWritingTest, RoundTrips) {
  const ReleaseSidecar sidecar{"p", "1", "voice", {{"a/b.pak", "00ff", std::nullopt}}};
  // Chosen for values that are easily lost: an empty component that must not turn into none, a
  // folder name with a two-byte UTF-8 letter (U+0628), an empty list and the smallest signed
  // 64-bit time.
  const InstallRecord record{"p",
                             "2.0.1",
                             "",
                             "/home/u/Games/\xD8\xA8",
                             {"x", "y/z"},
                             {},
                             std::numeric_limits<std::int64_t>::min(),
                             {"y"}};
  // The largest size has to be written digit for digit; rounded up to 2^64 it would be refused on
  // reading.
  const Ticket ticket{"p",
                      "v",
                      "u",
                      "e",
                      std::numeric_limits<std::uint64_t>::max(),
                      {"sha256", "ab"},
                      {"ed25519", "s", "k"}};
  const ReleaseManifest manifest{"p", "v", {{"a", "b", "c"}}, {{"", 0}, {"x", 1}}};
  // Both the indented and the compact form must read back to the same record, so the layout
  // carries no meaning.
  for (const std::string& text : {write_pretty_json(sidecar), write_record_json(sidecar)}) {
    EXPECT_EQ(decode_json_text<ReleaseSidecar>(text).value(), sidecar) << text;
  }
  for (const std::string& text : {write_pretty_json(record), write_record_json(record)}) {
    EXPECT_EQ(decode_json_text<InstallRecord>(text).value(), record) << text;
  }
  // The ticket, the manifest and the pack description are checked in the compact form.
  EXPECT_EQ(decode_json_text<Ticket>(write_record_json(ticket)).value(), ticket);
  EXPECT_EQ(decode_json_text<ReleaseManifest>(write_record_json(manifest)).value(), manifest);
  EXPECT_EQ(decode_json_text<Sidecar>(write_record_json(Sidecar{"ab"})).value(), Sidecar{"ab"});
}

}  // namespace
}  // namespace mavlet
