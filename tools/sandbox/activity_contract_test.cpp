// The replies of support, community and store held to the interface's contract schemas, before
// and after the user acts, and the refusals of what the launcher must never send.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "contract_shapes.hpp"
#include "sandbox_test_support.hpp"

namespace mavlet::sandbox {
namespace {

using namespace testing;
using namespace contract;

// Kept as a Shape rather than a Check because kTicketDetail extends it through plus. A member
// changed here changes what is asked of both the ticket list and the single ticket.
const Shape kTicketSummary = {
    {"id", text()},
    {"number", number()},
    {"topicId", text()},
    {"topicLabel", text()},
    {"subject", text()},
    {"status", one_of({"open", "pending", "solved", "closed"})},
    {"priority", one_of({"low", "normal", "high", "urgent"})},
    {"productId", or_null(text())},
    {"productTitle", or_null(text())},
    {"productTitleEn", or_null(text())},
    {"orderId", or_null(text())},
    {"lastMessagePreview", text(), true},
    {"lastMessageAt", text()},
    {"unread", boolean()},
    {"createdAt", text()},
};

// Serves the upload reply and the attachments inside a message alike. Width and height may be null
// because AttachmentRecord holds them only for a PNG.
const Check kAttachment = object({{"id", text()},
                                  {"kind", one_of({"image", "text", "archive"})},
                                  {"filename", text()},
                                  {"contentType", text()},
                                  {"sizeBytes", number()},
                                  {"width", or_null(number())},
                                  {"height", or_null(number())},
                                  {"hasThumb", boolean()},
                                  {"createdAt", text()}});

// Checked on its own for the reply to a posted message, and as the entries of messages in
// kTicketDetail.
const Check kTicketMessage = object({{"id", text()},
                                     {"ticketId", text()},
                                     {"authorRole", one_of({"user", "admin", "system"})},
                                     {"authorName", text(), true},
                                     {"body", text()},
                                     {"internal", boolean(), true},
                                     {"attachments", list(kAttachment), true},
                                     {"createdAt", text()},
                                     {"editedAt", or_null(text()), true}});

const Check kTicketDetail =
    object(plus(kTicketSummary, {{"messages", list(kTicketMessage)},
                                 {"diagnostics",
                                  [](const json& v, const std::string& at, Problems& out) {
                                    // The members of diagnostics are left open: the check asks
                                    // only for an object and reports anything else together with
                                    // its path.
                                    if (!v.is_object()) out.push_back(at + ": not an object");
                                  },
                                  true},
                                 {"canReply", boolean()}}));

// The requiresProduct flag has a counterpart in behaviour: TheProductIssueTopicTakesTheProduct
// expects a 422 when a ticket on such a topic names no product.
const Check kTopics = items_of(object({{"id", text()},
                                       {"label", text()},
                                       {"description", text(), true},
                                       {"position", number()},
                                       {"requiresProduct", boolean()},
                                       {"requiresOrder", boolean()},
                                       {"active", boolean()},
                                       {"autoCloseDays", or_null(number()), true}}));

// Asks for the same four members that page_json writes. The page numbers are checked for their
// type alone, so one check fits the tickets at 20 a page and the comments at 10.
Check any_page_of(Check item) {
  return object(
      {{"items", list(item)}, {"page", number()}, {"pageSize", number()}, {"total", number()}});
}

// Has no replyCount, since only the list of a product's comments is asked for it, through plus.
// Replies and a newly posted comment are held to this shape as it stands. The rating is null or a
// whole number from 1 to 5.
const Shape kComment = {
    {"id", text()},
    {"productId", text()},
    {"authorName", text()},
    {"isAdmin", boolean()},
    {"isBuyer", boolean()},
    {"isMine", boolean()},
    {"pinned", boolean()},
    {"spoiler", boolean()},
    {"pending", boolean()},
    {"body", text()},
    {"replyToId", or_null(text())},
    {"replyToName", or_null(text())},
    {"rating", or_null(integer(1, 5))},
    {"createdAt", text()},
};

// Used for the entries of the round list and for the round of a poll page, so both must describe a
// round in the same way.
const Check kRound = object({{"id", text()},
                             {"title", text()},
                             {"description", text(), true},
                             {"status", one_of({"draft", "open", "closed"})},
                             {"closesAt", text(), true},
                             {"openedAt", text(), true},
                             {"closedAt", text(), true},
                             {"entryCount", integer()},
                             {"voteCount", integer()},
                             {"voterCount", integer()},
                             {"createdAt", text()}});

// Shared by the poll page and the vote reply: after a vote the caller gets the whole ballot again,
// not just the count that changed.
const Check kBallot = object({{"eligible", boolean()},
                              {"purchasedCount", integer()},
                              {"votes", integer()},
                              {"used", integer()},
                              {"remaining", integer()},
                              {"base", integer()},
                              {"step", integer(), true},
                              {"canVote", boolean()}});

const Check kPollTitle = object({{"id", text()},
                                 {"name", text()},
                                 {"summary", text(), true},
                                 {"releaseYear", integer(), true},
                                 {"platforms", list(text())},
                                 {"igdbUrl", text(), true},
                                 {"cover", or_null(kImage)},
                                 {"active", boolean()},
                                 {"votedByMe", boolean()},
                                 {"votedAt", text(), true}});

// The round may be null, but the ballot may not: a page without a round still has to carry a
// complete ballot. myVotes is a list of plain strings, while items holds full titles.
const Check kPollPage = object({{"round", or_null(kRound)},
                                {"ballot", kBallot},
                                {"items", list(kPollTitle)},
                                {"total", integer()},
                                {"page", integer()},
                                {"pageSize", integer()},
                                {"myVotes", list(text())},
                                {"topSize", integer(), true},
                                {"sort", one_of({"random", "name", "year"}), true},
                                {"seed", text(), true}});

const Check kVoteResult = object(
    {{"item", kPollTitle, true}, {"titleId", text()}, {"voted", boolean()}, {"ballot", kBallot}});

// The direction of a transaction is in type, next to the amount. The six reasons are those listed
// at WalletTransactionRecord; a new one has to be added here too, or the wallet test fails as soon
// as a reply contains it.
const Check kTransaction = object(
    {{"id", text()},
     {"type", one_of({"credit", "debit"})},
     {"amount", kMoney},
     {"reason", one_of({"topup", "purchase", "migration", "refund", "adjustment", "donation"})},
     {"refId", or_null(text())},
     {"note", text()},
     {"balanceAfter", kMoney},
     {"createdAt", text()}});

// The contract knows five order states, although OrderRecord describes only "paid" and "refunded".
// The check on refund accepts any value, so nothing about its content is verified here.
const Check kOrder =
    object({{"id", text()},
            {"amount", kMoney},
            {"status", one_of({"pending", "paid", "failed", "refunded", "expired"})},
            {"source", one_of({"store", "manual"}), true},
            {"createdAt", text()},
            {"paidAt", or_null(text())},
            {"items",
             list(object({{"id", text(), true},
                          {"productId", text()},
                          {"productTitle", text()},
                          {"productTitleEn", or_null(text()), true},
                          {"amount", kMoney},
                          {"refund", [](const json&, const std::string&, Problems&) {}, true}}))}});

// Used in two ways: the discount preview adds total and payable through plus, while a purchase
// carries it unchanged as its discount.
const Shape kApplied = {{"code", text()},
                        {"kind", one_of({"percent", "fixed"})},
                        {"value", integer(1)},
                        {"amountOff", kMoney}};

// The purchase reply holds a list of these and the claim reply holds a single one, so a product
// that was bought and one that was claimed look the same to the client.
const Check kEntitlement =
    object({{"productId", text()}, {"owned", boolean()}, {"purchasedAt", or_null(text())}});

// GoogleTest builds a new fixture for each test, so every test starts with its own sandbox. The
// tickets, votes and orders one test creates do not reach the next, and the tests may run in any
// order.
class ActivityContract : public ::testing::Test {
 protected:
  std::unique_ptr<Sandbox> sandbox = new_sandbox();
  // Must stay below sandbox: members are initialised in the order they are declared, and this
  // initialiser already uses the sandbox.
  std::string token = access_token(*sandbox);

  json data(const std::string& target) { return get_data(*sandbox, target, token); }
  // Sends as the fixture's own account. Requests for another account, or without a token, go to
  // call directly, as two rows of Refusals do.
  Response send(const std::string& method, const std::string& target, const json& body = nullptr) {
    return call(*sandbox, method, target, body, token);
  }
  // A multipart upload of one file, as the launcher sends it.
  Response upload(const std::string& filename, const std::string& bytes,
                  const std::string& extra_part = "") {
    // The boundary is fixed, so neither the file's bytes nor extra_part may contain it by
    // accident, or the upload would be split in the wrong place.
    const std::string b = "0123456789abcdef-0123456789abcdef-0123456789abcdef-0123456789abcdef";
    // A blank line ends the part's headers, and the line break after the bytes belongs to the
    // delimiter, not to the file. extra_part lands before the closing delimiter, so it has to
    // bring its own opening delimiter and final line break. The part has no Content-Type, so the
    // kind of file cannot be taken from such a header. The filename is inserted without escaping
    // and must not contain quotes.
    std::string body = "--" + b + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" +
                       filename + "\"\r\n\r\n" + bytes + "\r\n" + extra_part + "--" + b + "--\r\n";
    // Bypasses send, which takes a JSON body. The boundary named in the header has to be the one
    // used in the body.
    return handle(*sandbox, make_request("POST", "/api/v1/support/attachments",
                                         {{"Content-Type", "multipart/form-data; boundary=" + b},
                                          {"Authorization", "Bearer " + token}},
                                         body));
  }
};

// Reads the demo data first, then follows one ticket through its life: upload, creation, reply,
// solve, reopen. The order is fixed because the ticket needs the id of the upload, and the later
// paths are built from the id of the ticket.
TEST_F(ActivityContract, Support) {
  expect_shape(kTopics, data("/api/v1/support/topics"), "topics");
  expect_shape(object({{"tickets", number()}}), data("/api/v1/support/unread"), "unread");
  expect_shape(any_page_of(object(kTicketSummary)),
               data("/api/v1/support/tickets?status=&page=1&pageSize=20"), "tickets");
  // These three are the pending, the solved and the closed ticket, so the detail shape is checked
  // in each of those states.
  for (const char* id : {"tkt_1040", "tkt_1031", "tkt_1012"}) {
    expect_shape(kTicketDetail, data(std::string("/api/v1/support/tickets/") + id), id);
  }
  // The 8 bytes of the PNG signature and 16 filler bytes make 24, just enough to reach the places
  // where a PNG keeps its width (bytes 16 to 19) and height (bytes 20 to 23). The rest of an image
  // is not needed.
  Response uploaded = upload("shot.png", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(16, 1));
  ASSERT_EQ(uploaded.status, 201) << uploaded.body;
  const json attachment = body_of(uploaded)["data"];
  expect_shape(kAttachment, attachment, "attachment");
  Response created = send("POST", "/api/v1/support/tickets",
                          {{"attachmentIds", {attachment["id"]}},
                           {"body", "b"},
                           {"diagnostics", nullptr},
                           {"orderId", nullptr},
                           {"productId", nullptr},
                           {"subject", "s"},
                           {"topicId", "account"}});
  // ASSERT rather than EXPECT, because the following lines read an id from this body and a refusal
  // would not have one.
  ASSERT_EQ(created.status, 201) << created.body;
  const json ticket = body_of(created)["data"];
  expect_shape(kTicketDetail, ticket, "new ticket");
  const std::string path = "/api/v1/support/tickets/" + ticket["id"].get<std::string>();
  // json::array() is spelled out because an empty pair of braces would not become an empty JSON
  // array.
  Response reply =
      send("POST", path + "/messages", {{"attachmentIds", json::array()}, {"body", "x"}});
  ASSERT_EQ(reply.status, 201) << reply.body;
  expect_shape(kTicketMessage, body_of(reply)["data"], "message");
  // Reopen acts on the ticket that solve has just changed, so the order matters. Both actions
  // answer with the full ticket detail instead of only the new status.
  for (const char* action : {"/solve", "/reopen"}) {
    Response changed = send("POST", path + action);
    ASSERT_EQ(changed.status, 200) << changed.body;
    expect_shape(kTicketDetail, body_of(changed)["data"], action);
  }
}

// The product page's "report a problem" opens a new ticket on this topic with the product chosen.
TEST_F(ActivityContract, TheProductIssueTopicTakesTheProduct) {
  const json topics = data("/api/v1/support/topics")["items"];
  const auto topic = std::find_if(topics.begin(), topics.end(),
                                  [](const json& t) { return t["id"] == "product-issue"; });
  // Stops here when the topic is gone, since the next lines dereference the iterator; the dump
  // shows which topics were there.
  ASSERT_NE(topic, topics.end()) << topics.dump();
  EXPECT_EQ((*topic)["requiresProduct"], true);
  EXPECT_EQ((*topic)["active"], true);
  json ticket = {{"attachmentIds", json::array()}, {"body", "متن منو بریده می\u200cشود."},
                 {"diagnostics", nullptr},         {"orderId", nullptr},
                 {"productId", nullptr},           {"subject", "فونت منو"},
                 {"topicId", "product-issue"}};
  // The same ticket is sent twice, and productId is the one difference: null is refused,
  // "demo-game" is accepted. That pins the 422 to the missing product and not to another field.
  EXPECT_EQ(send("POST", "/api/v1/support/tickets", ticket).status, 422);
  ticket["productId"] = "demo-game";
  Response created = send("POST", "/api/v1/support/tickets", ticket);
  ASSERT_EQ(created.status, 201) << created.body;
  EXPECT_EQ(body_of(created)["data"]["topicId"], "product-issue");
  EXPECT_EQ(body_of(created)["data"]["productId"], "demo-game");
}

// The status values "open" and "closed" act as tabs that group several states, while "pending" and
// "solved" select exactly one.
TEST_F(ActivityContract, TicketTabs) {
  // The demo account's tickets are pending (1040), solved (1031) and closed (1012).
  const auto numbers = [this](const std::string& status) {
    const json page = data("/api/v1/support/tickets?status=" + status + "&page=1&pageSize=20");
    std::vector<long long> out;
    for (const json& t : page["items"]) out.push_back(t["number"].get<long long>());
    return out;
  };
  // The demo account has no ticket whose own status is "open"; the pending 1040 is listed because
  // the open tab covers it. In the same way the closed tab takes in the solved 1031 besides the
  // closed 1012. ElementsAre also fixes the order, here from the highest number down.
  EXPECT_THAT(numbers("open"), ::testing::ElementsAre(1040));
  EXPECT_THAT(numbers("closed"), ::testing::ElementsAre(1031, 1012));
  EXPECT_THAT(numbers("pending"), ::testing::ElementsAre(1040));
  EXPECT_THAT(numbers("solved"), ::testing::ElementsAre(1031));
  EXPECT_THAT(numbers(""), ::testing::ElementsAre(1040, 1031, 1012));
}

// A message needs text or an attachment, but not both. The rule is tried on a new ticket and then
// on a reply, each time once with nothing and once with a file alone.
TEST_F(ActivityContract, MessagesOfAttachmentsAlone) {
  // Uploads a new file on each call, so the ticket and the reply each get an id that has not yet
  // been part of a message.
  const auto upload_id = [this] {
    Response uploaded = upload("launcher.log", "line\n");
    // EXPECT, because ASSERT returns without a value and so cannot be used in a lambda that
    // returns one.
    EXPECT_EQ(uploaded.status, 201) << uploaded.body;
    return body_of(uploaded)["data"]["id"];
  };
  // The body is two spaces, which must count as no text. attachmentIds is left out here and filled
  // in by the two copies below.
  const json ticket = {{"body", "  "},         {"diagnostics", nullptr}, {"orderId", nullptr},
                       {"productId", nullptr}, {"subject", "گزارش"},     {"topicId", "account"}};
  json bare = ticket;
  bare["attachmentIds"] = json::array();
  EXPECT_EQ(send("POST", "/api/v1/support/tickets", bare).status, 422);
  json attached = ticket;
  attached["attachmentIds"] = {upload_id()};
  Response created = send("POST", "/api/v1/support/tickets", attached);
  ASSERT_EQ(created.status, 201) << created.body;
  const json detail = body_of(created)["data"];
  // The two spaces that were sent come back as an empty string, so blank text is not stored as it
  // was typed.
  EXPECT_EQ(detail["messages"][0]["body"], "");
  EXPECT_EQ(detail["messages"][0]["attachments"].size(), 1u);

  const std::string messages =
      "/api/v1/support/tickets/" + detail["id"].get<std::string>() + "/messages";
  EXPECT_EQ(send("POST", messages, {{"attachmentIds", json::array()}, {"body", ""}}).status, 422);
  Response reply = send("POST", messages, {{"attachmentIds", {upload_id()}}, {"body", ""}});
  EXPECT_EQ(reply.status, 201) << reply.body;
}

TEST_F(ActivityContract, Community) {
  // Comments of a product carry replyCount, while the replies to cmt_2 below are checked without
  // it.
  expect_shape(any_page_of(object(plus(kComment, {{"replyCount", number()}}))),
               data("/api/v1/catalog/demo-game/comments?page=1&pageSize=10"), "comments");
  expect_shape(any_page_of(object(kComment)),
               data("/api/v1/comments/cmt_2/replies?page=1&pageSize=10"), "replies");
  Response added = send("POST", "/api/v1/catalog/demo-game/comments",
                        {{"body", "b"}, {"rating", 5}, {"replyTo", nullptr}, {"spoiler", false}});
  ASSERT_EQ(added.status, 201) << added.body;
  expect_shape(object(kComment), body_of(added)["data"], "new comment");
  expect_shape(items_of(kRound), data("/api/v1/poll/rounds"), "rounds");
  // Keys such as mine= and top= are present but empty, which query_integer refuses, so the poll
  // has to read them in another way to answer these. The three queries cover the defaults, a named
  // round with top set, and the user's own votes on a second page, which needs the full page shape
  // whether or not it holds titles.
  for (const char* query :
       {"roundId=&q=&mine=&top=&sort=&seed=&page=1&pageSize=24",
        "roundId=round-1403-winter&q=&mine=&top=1&sort=&seed=&page=1&pageSize=24",
        "roundId=&q=&mine=1&top=&sort=year&seed=x&page=2&pageSize=24"}) {
    expect_shape(kPollPage, data(std::string("/api/v1/poll?") + query), query);
  }
  // A vote answers 200, unlike the comment above, which answers 201 for something newly created.
  Response voted = send("POST", "/api/v1/poll/votes", {{"titleId", "pt-lantern"}});
  ASSERT_EQ(voted.status, 200) << voted.body;
  expect_shape(kVoteResult, body_of(voted)["data"], "vote");
  // A favourite is a whole product with one time added, so it follows kProduct when that changes.
  expect_shape(items_of(object(plus(kProduct, {{"favoritedAt", text()}}))),
               data("/api/v1/favorites"), "favourites");
  expect_shape(items_of(object({{"id", text()},
                                {"scope", one_of({"platform", "game"})},
                                {"question", text()},
                                {"answerMd", text()},
                                {"position", number()},
                                {"updatedAt", text()}})),
               data("/api/v1/catalog/demo-game/faqs"), "faqs");
}

// The steps share one wallet: the purchase and the donation both work on its balance, and the list
// of transactions is read again after the purchase.
TEST_F(ActivityContract, StoreAndWallet) {
  expect_shape(object({{"balance", kMoney}, {"updatedAt", text()}}), data("/api/v1/wallet"),
               "wallet");
  expect_shape(page_of(kTransaction), data("/api/v1/wallet/transactions?page=1"), "page 1");
  expect_shape(object({{"code", text()}}), data("/api/v1/wallet/payment-code"), "payment code");
  // The preview is a separate request with its own code and needs no idempotencyKey; the order
  // below sends another code and the key.
  Response preview = send("POST", "/api/v1/orders/discount/preview",
                          {{"code", "WELCOME50K"}, {"productIds", {"star-fleet"}}});
  ASSERT_EQ(preview.status, 200) << preview.body;
  expect_shape(object(plus(kApplied, {{"total", kMoney}, {"payable", kMoney}})),
               body_of(preview)["data"], "preview");
  // The key is stored with the request body so that a replay can be told from a reuse. It is used
  // for one order only in this test, which therefore gets a 201.
  Response bought =
      send("POST", "/api/v1/orders",
           {{"discountCode", "MAVLET20"}, {"idempotencyKey", "k"}, {"productIds", {"star-fleet"}}});
  ASSERT_EQ(bought.status, 201) << bought.body;
  const json purchase = body_of(bought)["data"];
  expect_shape(object({{"order", kOrder},
                       {"entitlements", list(kEntitlement)},
                       {"walletBalance", kMoney},
                       {"discount", object(kApplied), true}}),
               purchase, "purchase");
  // The id is taken from the list because the purchase reply is not asked for a transaction. The
  // order is nullable in the detail, since a transaction such as a donation has none.
  const json newest = data("/api/v1/wallet/transactions?page=1")["items"][0];
  expect_shape(object({{"transaction", kTransaction}, {"order", or_null(kOrder)}}),
               data("/api/v1/wallet/transactions/" + newest["id"].get<std::string>()), "detail");
  // Claiming expects an empty JSON object as its body; Refusals shows that an object with a member
  // gets a 422.
  Response claimed = send("POST", "/api/v1/entitlements/tehran-noir/claim", json::object());
  ASSERT_EQ(claimed.status, 200) << claimed.body;
  expect_shape(kEntitlement, body_of(claimed)["data"], "claim");
  // The outer amount is the field of the request and holds a money object, which has an amount of
  // its own beside the currency.
  Response donated =
      send("POST", "/api/v1/wallet/donate", {{"amount", {{"amount", 10000}, {"currency", "IRT"}}}});
  ASSERT_EQ(donated.status, 200) << donated.body;
  expect_shape(object({{"balance", kMoney}, {"transaction", kTransaction}}),
               body_of(donated)["data"], "donation");
}

// What a launcher that builds its requests wrongly would send, refused as the service refuses it.
TEST_F(ActivityContract, Refusals) {
  // Keeps the reply next to what is expected of it, so that one loop can check every case and name
  // the one that failed.
  struct Row {
    std::string name;
    Response response;
    int status;
    std::string code;
  };
  // The requests are sent while this list is built, in the order of the rows and on one sandbox,
  // before any reply is checked. A body where none belongs gives 400, whereas an unacceptable
  // value gives 422. The archive has 5 * 1024 * 1024 + 1 = 5242881 bytes, one more than 5 MiB.
  // Another user's ticket gives 404, the answer for a ticket that does not exist, so its existence
  // is not revealed.
  const std::vector<Row> rows = {
      {"a body on a ticket action",
       send("POST", "/api/v1/support/tickets/tkt_1040/read", {{"a", 1}}), 400, "VALIDATION_FAILED"},
      {"a body on a favourite", send("PUT", "/api/v1/favorites/demo-game", {{"a", 1}}), 400,
       "VALIDATION_FAILED"},
      {"an empty file", upload("a.txt", ""), 422, "VALIDATION_FAILED"},
      {"an unknown kind", upload("a.exe", "MZ"), 415, "VALIDATION_FAILED"},
      {"a large archive", upload("a.zip", std::string(5 * 1024 * 1024 + 1, 'z')), 413,
       "VALIDATION_FAILED"},
      {"a claim with members", send("POST", "/api/v1/entitlements/tehran-noir/claim", {{"a", 1}}),
       422, "VALIDATION_FAILED"},
      {"a comment without rating and parent",
       send("POST", "/api/v1/catalog/demo-game/comments", {{"body", "b"}, {"spoiler", false}}), 422,
       "VALIDATION_FAILED"},
      {"a ticket of another user",
       call(*sandbox, "GET", "/api/v1/support/tickets/tkt_1040", nullptr,
            access_token(*sandbox, kUnverifiedEmail)),
       404, "NOT_FOUND"},
      {"a page of 0", send("GET", "/api/v1/wallet/transactions?page=0"), 422, "VALIDATION_FAILED"},
      {"a donation in another currency",
       send("POST", "/api/v1/wallet/donate",
            {{"amount", {{"amount", 10000}, {"currency", "USD"}}}}),
       422, "VALIDATION_FAILED"},
      {"no token", call(*sandbox, "GET", "/api/v1/wallet"), 401, "AUTH_INVALID"},
  };
  for (const Row& row : rows) {
    // Status and code are both needed: VALIDATION_FAILED appears here with 400, 413, 415 and 422,
    // so the code alone does not tell these cases apart. EXPECT lets the remaining rows run after
    // a mismatch.
    EXPECT_EQ(row.response.status, row.status) << row.name << ": " << row.response.body;
    EXPECT_EQ(error_code(row.response), row.code) << row.name;
    EXPECT_TRUE(is_persian(error_message(row.response))) << row.name;
  }
}

}  // namespace
}  // namespace mavlet::sandbox
