/*
 * Runs the attachment commands end to end against a scripted local server, fake dialogs and a
 * temporary folder, and compares reply texts and recorded requests with fixed expectations. A test
 * queues the dialog's answer and the server's replies in the order they will be used, makes the
 * call, then checks what was sent, shown or written. The fixture starts signed in with tokens a1
 * and r1, so a queued 401 leads on to a refresh and a resend. Table tests build a new fixture for
 * each row, so request counts start from zero.
 */
#include "support/attachments.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>

#include "support/multipart.hpp"
#include "testing/command_harness.hpp"
#include "testing/exchange_case.hpp"
#include "testing/fake_dialogs.hpp"
#include "testing/scoped_env.hpp"
#include "testing/temp_dir.hpp"

namespace mavlet {
namespace {

using test::json_reply;
using test::ScriptedReply;

// Answers a refresh request. The new token a2 tells a resent request from the first one, which
// carried a1.
const std::string kRenewed = R"({"data":{"accessToken":"a2","refreshToken":"r2"}})";
// The command hands back the object inside "data" without its wrapper, so tests that queue this
// expect {"id":"f1","name":"x"}.
const std::string kAttachment = R"({"data":{"id":"f1","name":"x"}})";

// The text goes between the JSON quotes as it is, so this suits only texts without quotes,
// backslashes or control characters. The Persian refusals have none and appear as raw UTF-8.
std::string upstream(std::string_view text) {
  return "err \"upstream error: " + std::string(text) + "\"";
}

// One signed-in harness against a fresh server, with the fake dialogs attached.
struct Fixture {
  // The address is set after the harness is built but before any call is made. Both tokens are
  // stored so that a 401 can go down the refresh path; the signed-out test takes the access token
  // away again.
  Fixture() {
    env.set("MAVLET_CORE_URL", server.origin());
    harness.store.put_raw(kAccessTokenKey, "a1");
    harness.store.put_raw(kRefreshTokenKey, "r1");
    harness.services.dialogs = &dialogs;
  }
  std::string call(const std::string& name, const std::string& args) {
    return harness.call(name, args);
  }

  // Members are destroyed in reverse order, so the server and its address outlive the harness that
  // uses them. The harness holds a pointer to the dialogs member, so a fixture must stay where it
  // was built and not be copied or moved.
  test::ScriptServer server;
  test::ScopedEnv env;
  test::CommandHarness harness;
  test::FakeDialogs dialogs;
  test::TempDir dir;
};

// The boundary a recorded upload declares, after checking the header's form.
std::string declared_boundary(const test::RecordedRequest& request) {
  const std::string type = request.header("Content-Type").value_or("");
  // Static, so the pattern is compiled once and not for each row. Four groups of 16 lowercase hex
  // digits and three hyphens make 4 * 16 + 3 = 67 characters, within the 70 that MIME allows for a
  // boundary.
  static const std::regex form(
      "multipart/form-data; boundary=([0-9a-f]{16}-[0-9a-f]{16}-[0-9a-f]{16}-[0-9a-f]{16})");
  std::smatch match;
  EXPECT_TRUE(std::regex_match(type, match, form)) << type;
  // EXPECT_TRUE does not end the test, and a failed match leaves no groups, so the size is checked
  // before group 1 is read. The caller then goes on with an empty boundary.
  return match.size() > 1 ? match[1].str() : std::string();
}

// Sizes count UTF-8 bytes, so a lost zero-width non-joiner shows up here though the text looks the
// same. The first text has 39 letters of two bytes, two joiners of three, nine spaces and a full
// stop: 78 + 6 + 9 + 1 = 94.
TEST(AttachmentTextsTest, ByteLengths) {
  EXPECT_EQ(kEmptyOrTooLargeText.size(), 94u);
  EXPECT_EQ(kZipTooLargeText.size(), 74u);
  EXPECT_EQ(kTooLargeToShowText.size(), 102u);
  EXPECT_EQ(attachment_filters()[0].label.size(),
            std::string_view("همه فایل\u200cهای مجاز").size());
}

TEST(PickAttachmentTest, NoChoiceIsNullAndSendsNothing) {
  Fixture f;
  f.dialogs.answer(std::nullopt);
  EXPECT_EQ(f.call("api_support_pick_attachment", "{}"), "ok null");
  f.dialogs.fail_next();
  EXPECT_EQ(f.call("api_support_pick_attachment", "{}"), "ok null");
  // A relative path, and below it a path without a file name, are treated like a cancelled dialog
  // and not reported as errors.
  f.dialogs.answer("relative/name.txt");
  EXPECT_EQ(f.call("api_support_pick_attachment", "{}"), "ok null");
  f.dialogs.answer("/");
  EXPECT_EQ(f.call("api_support_pick_attachment", "{}"), "ok null");
  // Checked before the dialogs are taken away: four calls, four file dialogs. The fifth call has
  // no dialog service at all and must still answer null.
  EXPECT_EQ(f.dialogs.shown(), (std::vector<std::string>(4, "file")));
  f.harness.services.dialogs = nullptr;
  EXPECT_EQ(f.call("api_support_pick_attachment", "{}"), "ok null");
  EXPECT_EQ(f.server.request_count(), 0u);
}

TEST(PickAttachmentTest, Filters) {
  Fixture f;
  f.dialogs.answer(std::nullopt);
  EXPECT_EQ(f.call("api_support_pick_attachment", "{}"), "ok null");
  const std::vector<FileFilter> filters = f.dialogs.last_filters();
  ASSERT_EQ(filters.size(), 4u);
  EXPECT_EQ(filters[0].label, "همه فایل\u200cهای مجاز");
  // This list is the images, the archive and the text types of the three narrower filters joined
  // in that order, so a new extension belongs both here and in one of those.
  EXPECT_EQ(filters[0].extensions,
            (std::vector<std::string>{"png", "jpg", "jpeg", "webp", "zip", "txt", "log", "ini",
                                      "cfg", "json", "csv", "key"}));
  EXPECT_EQ(filters[1].label, "تصویر");
  EXPECT_EQ(filters[1].extensions, (std::vector<std::string>{"png", "jpg", "jpeg", "webp"}));
  EXPECT_EQ(filters[2].label, "فایل فشرده");
  EXPECT_EQ(filters[2].extensions, (std::vector<std::string>{"zip"}));
  EXPECT_EQ(filters[3].label, "فایل متنی");
  EXPECT_EQ(filters[3].extensions,
            (std::vector<std::string>{"txt", "log", "ini", "cfg", "json", "csv", "key"}));
}

TEST(PickAttachmentTest, ArgumentErrorShowsNoDialog) {
  Fixture f;
  // Arguments are read before the dialog opens, so a user never picks a file for a call that is
  // bound to be refused.
  EXPECT_EQ(f.call("api_support_pick_attachment", R"({"ticketId":5})"),
            "err \"invalid args `ticketId` for command `api_support_pick_attachment`: invalid "
            "type: integer `5`, expected a string\"");
  EXPECT_TRUE(f.dialogs.shown().empty());
}

// The body byte for byte: the file part alone unless the ticket id is a non-empty text.
TEST(PickAttachmentTest, MultipartBody) {
  struct Row {
    std::string args;
    std::optional<std::string> ticket_part;
  };
  // A single space counts as text and is sent untrimmed, while the Persian id must arrive as raw
  // UTF-8 and not escaped.
  const std::vector<Row> rows = {
      {"{}", std::nullopt},
      {R"({"ticketId":null})", std::nullopt},
      {R"({"ticketId":""})", std::nullopt},
      {R"({"ticketId":" "})", " "},
      {R"({"ticketId":"تیکت-۱"})", "تیکت-۱"},
  };
  // The explicit length keeps the NUL in the middle, where a plain literal would stop. There are
  // 24 bytes written out, and the 25th is the literal's own closing NUL. The line break with two
  // hyphens looks like the start of a delimiter and must pass through untouched.
  const std::string contents = std::string("line\r\n--not a boundary\0\xff", 25);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.args);
    Fixture f;
    f.dialogs.answer(f.dir.write("گزارش خطا.log", contents));
    f.server.push(json_reply(201, kAttachment));
    EXPECT_EQ(f.call("api_support_pick_attachment", row.args), R"(ok {"id":"f1","name":"x"})");
    const auto requests = f.server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const test::RecordedRequest& r = requests[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, "/api/v1/support/attachments");
    EXPECT_EQ(r.header("Authorization"), "Bearer a1");
    EXPECT_EQ(r.count_headers("Content-Type"), 1u);
    const std::string boundary = declared_boundary(r);
    // The boundary is random, so the expected body is built around the one the request declared.
    // The file part carries no Content-Type of its own, and its Persian name is sent as raw UTF-8.
    std::string expected = "--" + boundary +
                           "\r\nContent-Disposition: form-data; name=\"file\"; "
                           "filename=\"گزارش خطا.log\"\r\n\r\n" +
                           contents + "\r\n";
    // The ticket part comes after the file part; the comparison is exact, so swapping them would
    // fail.
    if (row.ticket_part) {
      expected += "--" + boundary +
                  "\r\nContent-Disposition: form-data; name=\"ticketId\"\r\n\r\n" +
                  *row.ticket_part + "\r\n";
    }
    expected += "--" + boundary + "--\r\n";
    EXPECT_EQ(r.body, expected);
  }
}

TEST(PickAttachmentTest, FileNamesCannotBreakTheHeader) {
  struct Row {
    std::string name;
    std::string sent;
  };
  // A quote or line break in a name would end the parameter or start a new header line, so these
  // are percent-encoded, and invalid bytes become U+FFFD. The second name says "text-html" because
  // a file name on disk cannot contain a slash.
  const std::vector<Row> rows = {
      {"a\"b.txt", "a%22b.txt"},
      {"x\r\nContent-Type: text-html\r\n.txt", "x%0D%0AContent-Type: text-html%0D%0A.txt"},
      {"bad\xff\xfe.txt", "bad\uFFFD\uFFFD.txt"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.sent);
    Fixture f;
    f.dialogs.answer(f.dir.write(row.name, "x"));
    f.server.push(json_reply(201, kAttachment));
    EXPECT_EQ(f.call("api_support_pick_attachment", "{}"), R"(ok {"id":"f1","name":"x"})");
    const auto requests = f.server.requests();
    ASSERT_EQ(requests.size(), 1u);
    // The search text includes the closing quote, the blank line and the one-byte content, so a
    // name that ended its header early would not be found.
    EXPECT_NE(requests[0].body.find("; filename=\"" + row.sent + "\"\r\n\r\nx\r\n"),
              std::string::npos);
  }
}

TEST(PickAttachmentTest, SizeRules) {
  constexpr std::size_t kMiB = 1024 * 1024;
  struct Row {
    std::string name;
    std::size_t size;
    std::optional<std::string_view> refusal;
  };
  // The limits themselves are allowed and one byte more is refused. 6000000 lies between the ZIP
  // limit of 5242880 and the general one of 8388608, so those rows pass only if the name is not
  // taken for a ZIP; ".zip" has no extension. A ZIP over both limits gets the general text, so
  // that rule takes precedence.
  const std::vector<Row> rows = {
      {"empty.txt", 0, kEmptyOrTooLargeText},
      {"one.txt", 1, std::nullopt},
      {"limit.png", 8 * kMiB, std::nullopt},
      {"over.png", 8 * kMiB + 1, kEmptyOrTooLargeText},
      {"a.zip", 5 * kMiB, std::nullopt},
      {"a.ZIP", 5 * kMiB + 1, kZipTooLargeText},
      {"a.zIp", 5 * kMiB + 1, kZipTooLargeText},
      {"a.txt", 6000000, std::nullopt},
      {".zip", 6000000, std::nullopt},
      {"a.zip.txt", 6000000, std::nullopt},
      {"big.zip", 8 * kMiB + 1, kEmptyOrTooLargeText},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Fixture f;
    f.dialogs.answer(f.dir.write(row.name, std::string(row.size, 'z')));
    // Queued for refused rows as well: an upload sent by mistake would then be answered normally
    // and show in the request count.
    f.server.push(json_reply(201, kAttachment));
    const std::string answer = f.call("api_support_pick_attachment", "{}");
    if (row.refusal) {
      EXPECT_EQ(answer, upstream(*row.refusal));
      EXPECT_EQ(f.server.request_count(), 0u);
    } else {
      EXPECT_EQ(answer, R"(ok {"id":"f1","name":"x"})");
      const auto requests = f.server.requests();
      ASSERT_EQ(requests.size(), 1u);
      // With the blank line before the run and the delimiter after it, a match means that no byte
      // was lost or added, even at the full 8 MiB.
      EXPECT_NE(requests[0].body.find("\r\n\r\n" + std::string(row.size, 'z') + "\r\n--"),
                std::string::npos);
    }
  }
}

TEST(PickAttachmentTest, FilesThatCannotBeRead) {
  Fixture f;
  f.dialogs.answer(f.dir / "gone.txt");
  // The longer raw-string delimiter is needed because the text itself contains a closing
  // parenthesis followed by a quote, which would end a plain raw string.
  EXPECT_EQ(f.call("api_support_pick_attachment", "{}"),
            R"x(err "io error: No such file or directory (os error 2)")x");
  f.dialogs.answer(f.dir.path());
  // For a folder only the "io error" prefix is checked, not the system's wording.
  EXPECT_TRUE(f.call("api_support_pick_attachment", "{}").starts_with(R"(err "io error: )"));
  EXPECT_EQ(f.server.request_count(), 0u);
}

TEST(PickAttachmentTest, RefreshResendsANewBody) {
  Fixture f;
  f.dialogs.answer(f.dir.write("a.txt", "hello"));
  // The replies are used in order: the first upload is refused, the refresh succeeds, the second
  // upload is accepted.
  f.server.push(json_reply(401, ""));
  f.server.push(json_reply(200, kRenewed));
  // This answer has no "data" wrapper, and the command then returns the whole object.
  f.server.push(json_reply(201, R"({"id":"whole"})"));
  EXPECT_EQ(f.call("api_support_pick_attachment", R"({"ticketId":"k"})"), R"(ok {"id":"whole"})");
  const auto requests = f.server.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[1].target, "/api/v1/auth/refresh");
  EXPECT_EQ(requests[0].header("Authorization"), "Bearer a1");
  EXPECT_EQ(requests[2].header("Authorization"), "Bearer a2");
  const std::string first = declared_boundary(requests[0]);
  const std::string second = declared_boundary(requests[2]);
  // A resend builds its body anew with a fresh boundary, but from the same parts. Rebuilding both
  // bodies with form_body shows that the file and ticket id are still complete the second time.
  EXPECT_NE(first, second);
  const std::vector<FormPart> parts = {{"file", "a.txt", "hello"}, {"ticketId", std::nullopt, "k"}};
  EXPECT_EQ(requests[0].body, form_body(first, parts));
  EXPECT_EQ(requests[2].body, form_body(second, parts));
}

TEST(PickAttachmentTest, Failures) {
  struct Row {
    std::string name;
    std::vector<ScriptedReply> replies;
    std::string answer;
    std::size_t requests;
  };
  // An error object from the service is passed on as it is, while other bodies are reduced to the
  // status line. A second 401 after a successful refresh is final, hence three requests and no
  // second refresh. A refused refresh ends after two requests as "not authenticated".
  const std::vector<Row> rows = {
      {"413 with HTML",
       {ScriptedReply::text(413, "<html>too big</html>")},
       R"(err "upstream error: upload attachment failed: 413 Payload Too Large")",
       1},
      {"the service's error",
       {json_reply(422, R"({"error":{"code":"BAD_FILE","message":"فایل نامعتبر"}})")},
       R"(err {"code":"BAD_FILE","message":"فایل نامعتبر"})",
       1},
      {"2xx that is no JSON", {json_reply(200, "")}, R"(err "network error")", 1},
      {"null data", {json_reply(200, R"({"data":null})")}, "ok null", 1},
      {"401 twice",
       {json_reply(401, ""), json_reply(200, kRenewed), json_reply(401, "")},
       R"(err "upstream error: upload attachment failed: 401 Unauthorized")",
       3},
      {"refused refresh",
       {json_reply(401, ""), json_reply(403, "")},
       R"(err "not authenticated")",
       2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Fixture f;
    f.dialogs.answer(f.dir.write("a.txt", "x"));
    for (const auto& reply : row.replies) f.server.push(reply);
    EXPECT_EQ(f.call("api_support_pick_attachment", "{}"), row.answer);
    EXPECT_EQ(f.server.request_count(), row.requests);
  }
}

TEST(PickAttachmentTest, NotSignedInSendsNothing) {
  Fixture f;
  // The refresh token stays in the store, yet no refresh is tried: without an access token the
  // call ends before any request.
  ASSERT_TRUE(f.harness.store.remove(kAccessTokenKey).ok());
  f.dialogs.answer(f.dir.write("a.txt", "x"));
  EXPECT_EQ(f.call("api_support_pick_attachment", "{}"), R"(err "not authenticated")");
  EXPECT_EQ(f.server.request_count(), 0u);
}

ScriptedReply attachment_reply(std::vector<std::string> headers, std::string body) {
  ScriptedReply reply = ScriptedReply::text(200, std::move(body));
  // Replaces the whole header list, so a row with no headers really sends no Content-Type.
  reply.headers = std::move(headers);
  return reply;
}

TEST(AttachmentDataTest, ContentTypes) {
  struct Row {
    std::string name;
    std::vector<std::string> headers;
    std::string body;
    std::string url;
  };
  // An empty Content-Type is kept as empty; the fallback type is for a missing header or one with
  // bytes outside visible ASCII and tab. The PNG row's six bytes need no padding, and their last
  // character "/" shows the standard Base64 alphabet, not the URL one.
  const std::vector<Row> rows = {
      {"png",
       {"Content-Type: image/png"},
       std::string("\x89PNG\0\xff", 6),
       "data:image/png;base64,iVBORwD/"},
      {"none", {}, "abcd", "data:application/octet-stream;base64,YWJjZA=="},
      {"a byte above 0x7E",
       {"Content-Type: image/p\xc3\xa9ng"},
       "ab",
       "data:application/octet-stream;base64,YWI="},
      {"a control byte",
       {"Content-Type: image/\x01png"},
       "a",
       "data:application/octet-stream;base64,YQ=="},
      {"empty", {"Content-Type:"}, "a", "data:;base64,YQ=="},
      {"tab and parameters kept",
       {"Content-Type: text/plain;\tcharset=UTF-8"},
       "abc",
       "data:text/plain;\tcharset=UTF-8;base64,YWJj"},
      {"the first of two",
       {"Content-Type: image/webp", "Content-Type: image/png"},
       "",
       "data:image/webp;base64,"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Fixture f;
    f.server.push(attachment_reply(row.headers, row.body));
    EXPECT_EQ(f.call("api_support_attachment_data", R"({"attachmentId":"f1","variant":"thumb"})"),
              "ok " + to_json_text(nlohmann::json{{"dataUrl", row.url}}));
    const auto requests = f.server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, "/api/v1/support/attachments/f1?variant=thumb");
  }
}

TEST(AttachmentDataTest, SizeBoundAndVariants) {
  {
    Fixture f;
    // Exactly at the limit, which still has to be shown. The id "f/1" must stay one path segment,
    // so its slash is sent as %2F.
    f.server.push(attachment_reply({"Content-Type: image/png"}, std::string(kDataUrlMaxBytes, 0)));
    const std::string answer =
        f.call("api_support_attachment_data", R"({"attachmentId":"f/1","variant":""})");
    const std::string prefix = R"(ok {"dataUrl":"data:image/png;base64,)";
    ASSERT_TRUE(answer.starts_with(prefix));
    // 12 MiB divides by 3, so there is no padding: 12582912 / 3 * 4 = 16777216 characters, plus 2
    // for the closing quote and brace.
    EXPECT_EQ(answer.size(), prefix.size() + kDataUrlMaxBytes / 3 * 4 + 2);
    EXPECT_EQ(f.server.requests().at(0).target, "/api/v1/support/attachments/f%2F1?variant=");
  }
  {
    Fixture f;
    // One byte past the limit turns the answer into a refusal. The space in the variant is sent as
    // "+", the form used in query strings.
    f.server.push(attachment_reply({}, std::string(kDataUrlMaxBytes + 1, 0)));
    EXPECT_EQ(f.call("api_support_attachment_data", R"({"attachmentId":"f","variant":"a b"})"),
              upstream(kTooLargeToShowText));
    EXPECT_EQ(f.server.requests().at(0).target, "/api/v1/support/attachments/f?variant=a+b");
  }
}

TEST(AttachmentDataTest, FailuresAndRefresh) {
  struct Row {
    std::string name;
    std::vector<ScriptedReply> replies;
    std::string answer;
    std::vector<std::string> targets;
  };
  const std::string target = "/api/v1/support/attachments/f?variant=full";
  // The target lists show that an error status is not retried, whereas a 401 puts one refresh
  // between two identical requests.
  const std::vector<Row> rows = {
      {"404 HTML",
       {ScriptedReply::text(404, "<html>")},
       R"(err "upstream error: attachment failed: 404 Not Found")",
       {target}},
      {"404 envelope",
       {json_reply(404, R"({"error":{"code":"NOT_FOUND","message":"نیست"}})")},
       R"(err {"code":"NOT_FOUND","message":"نیست"})",
       {target}},
      {"refresh and resend",
       {json_reply(401, ""), json_reply(200, kRenewed), attachment_reply({}, "a")},
       R"(ok {"dataUrl":"data:application/octet-stream;base64,YQ=="})",
       {target, "/api/v1/auth/refresh", target}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Fixture f;
    for (const auto& reply : row.replies) f.server.push(reply);
    EXPECT_EQ(f.call("api_support_attachment_data", R"({"attachmentId":"f","variant":"full"})"),
              row.answer);
    std::vector<std::string> targets;
    for (const auto& r : f.server.requests()) targets.push_back(r.target);
    EXPECT_EQ(targets, row.targets);
  }
  Fixture f;
  // Both keys are required, and a missing one is reported before anything is sent.
  EXPECT_EQ(f.call("api_support_attachment_data", R"({"variant":"full"})"),
            "err \"invalid args `attachmentId` for command `api_support_attachment_data`: command "
            "api_support_attachment_data missing required key attachmentId\"");
  EXPECT_EQ(f.call("api_support_attachment_data", R"({"attachmentId":"f"})"),
            "err \"invalid args `variant` for command `api_support_attachment_data`: command "
            "api_support_attachment_data missing required key variant\"");
  EXPECT_EQ(f.server.request_count(), 0u);
}

TEST(SaveAttachmentTest, Table) {
  struct Row {
    std::string name;
    std::string filename;
    std::optional<std::string> existing;  // the chosen file's contents before
    bool cancel = false;
    std::string answer;
    std::string after;  // the chosen file's contents after
    std::string proposed;
  };
  // The long old file would leave its tail behind if it were overwritten without being cut to the
  // 12 new bytes. For "dir/\n" the last component is a lone line break, which is dropped, so the
  // fallback name is proposed.
  const std::vector<Row> rows = {
      {"cancelled", "shot.png", std::nullopt, true, R"(ok {"saved":false})", "<missing>",
       "shot.png"},
      {"cancelled over a file", "shot.png", "old", true, R"(ok {"saved":false})", "old",
       "shot.png"},
      {"new file", "shot.png", std::nullopt, false, R"(ok {"saved":true})", "new contents",
       "shot.png"},
      {"shorter contents replace a longer file", "shot.png",
       "a much longer file than the attachment", false, R"(ok {"saved":true})", "new contents",
       "shot.png"},
      {"only the last component is proposed", "../../etc/passwd", std::nullopt, false,
       R"(ok {"saved":true})", "new contents", "passwd"},
      {"nothing left", "dir/\n", std::nullopt, false, R"(ok {"saved":true})", "new contents",
       "attachment"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Fixture f;
    const std::filesystem::path chosen = f.dir / "chosen.bin";
    if (row.existing) f.dir.write("chosen.bin", *row.existing);
    // Wrapping the path gives both branches a common type; nullopt and a bare path have none.
    f.dialogs.answer(row.cancel ? std::nullopt : std::optional(chosen));
    f.server.push(attachment_reply({"Content-Type: image/png"}, "new contents"));
    EXPECT_EQ(f.call("api_support_save_attachment",
                     to_json_text({{"attachmentId", "f1"}, {"filename", row.filename}})),
              row.answer);
    EXPECT_EQ(test::read_file(chosen), row.after);
    EXPECT_EQ(f.dialogs.shown(), std::vector<std::string>{"save " + row.proposed});
    // Holds for the cancelled rows too, because the attachment is fetched before the dialog opens.
    EXPECT_EQ(f.server.requests().at(0).target, "/api/v1/support/attachments/f1?variant=full");
    // Nothing but the chosen file is left in the folder: no temporary file stays behind.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(f.dir.path())) {
      ++entries;
    }
    EXPECT_EQ(entries, row.after == "<missing>" ? 0u : 1u);
  }
}

TEST(SaveAttachmentTest, FetchFailureShowsNoDialog) {
  Fixture f;
  f.dialogs.answer(f.dir / "x");
  f.server.push(json_reply(404, R"({"error":{"code":"NOT_FOUND","message":"نیست"}})"));
  EXPECT_EQ(f.call("api_support_save_attachment", R"({"attachmentId":"f","filename":"x"})"),
            R"(err {"code":"NOT_FOUND","message":"نیست"})");
  // The user is not asked for a place until there is something to save.
  EXPECT_TRUE(f.dialogs.shown().empty());
  EXPECT_EQ(f.call("api_support_save_attachment", R"({"filename":"x"})"),
            "err \"invalid args `attachmentId` for command `api_support_save_attachment`: command "
            "api_support_save_attachment missing required key attachmentId\"");
  // Still one: the second call lacked its id and ended before sending.
  EXPECT_EQ(f.server.request_count(), 1u);
}

TEST(SaveAttachmentTest, FailedDialogOrNoDesktopSavesNothing) {
  Fixture f;
  f.dialogs.fail_next();
  f.server.push(attachment_reply({}, "x"));
  EXPECT_EQ(f.call("api_support_save_attachment", R"({"attachmentId":"f","filename":"x"})"),
            R"(ok {"saved":false})");
  // Without a dialog service the fetch still takes place, so a reply has to be queued for this
  // call as well.
  f.harness.services.dialogs = nullptr;
  f.server.push(attachment_reply({}, "x"));
  EXPECT_EQ(f.call("api_support_save_attachment", R"({"attachmentId":"f","filename":"x"})"),
            R"(ok {"saved":false})");
}

TEST(SaveAttachmentTest, WriteFailuresKeepTheOriginal) {
  Fixture f;
  // A folder in the chosen place: it cannot be replaced by a file and stays as it was.
  const std::filesystem::path folder = f.dir / "folder";
  std::filesystem::create_directory(folder);
  f.dir.write("folder/inside", "kept");
  f.dialogs.answer(folder);
  f.server.push(attachment_reply({}, "x"));
  EXPECT_EQ(f.call("api_support_save_attachment", R"({"attachmentId":"f","filename":"x"})"),
            R"x(err "io error: Is a directory (os error 21)")x");
  EXPECT_EQ(test::read_file(folder / "inside"), "kept");

  // A folder the user may not write to (root may write anywhere, so only as another user).
  if (::geteuid() != 0) {
    const std::filesystem::path locked = f.dir / "locked";
    std::filesystem::create_directory(locked);
    f.dir.write("locked/file", "original");
    // The file itself stays writable; only its folder refuses changes. The expected error
    // therefore depends on saving needing a new entry in that folder, not on opening the old file
    // for writing.
    std::filesystem::permissions(
        locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    f.dialogs.answer(locked / "file");
    f.server.push(attachment_reply({}, "x"));
    EXPECT_EQ(f.call("api_support_save_attachment", R"({"attachmentId":"f","filename":"x"})"),
              R"x(err "io error: Permission denied (os error 13)")x");
    EXPECT_EQ(test::read_file(locked / "file"), "original");
  }
}

}  // namespace
}  // namespace mavlet
