/*
 * Serves the support part of the local service: topics, tickets with their messages, and file
 * attachments. Requests reach the handlers through signed-in routes, are checked step by step, and
 * are answered as JSON built from the records in state.activity.support. Files take two steps: an
 * upload is stored first as an unsent attachment, then a new ticket or a reply names its id, which
 * marks it sent and ties it to that ticket. Tickets and attachments of other users are answered as
 * not found. seed_support puts sample tickets straight into the same maps and needs the demo
 * account to exist first.
 */
#include "support.hpp"

#include <algorithm>

#include "activity.hpp"
#include "auth.hpp"
#include "json_body.hpp"
#include "lib/ascii.hpp"
#include "reply.hpp"

namespace mavlet::sandbox {
namespace {

using nlohmann::json;

// Counted in code points after trimming, not in bytes: a subject of 120 Persian letters takes 240
// bytes and still fits.
constexpr std::size_t kMaxSubject = 120;
constexpr std::size_t kMaxMessage = 5000;
constexpr long long kMaxPageSize = 50;

// A subject area under which a ticket is opened. create_ticket enforces the two requires flags, so
// changing one in the table changes which requests are accepted.
struct Topic {
  const char* id;
  const char* label;
  const char* description;
  bool requires_product;
  bool requires_order;
  // An inactive topic refuses new tickets but stays in the table, so the topic list still shows it
  // and existing tickets still find their label.
  bool active;
  // Empty is sent to the client as null.
  std::optional<int> auto_close_days;
};

// Test data of the local service only.
const Topic kTopics[] = {
    {"product-issue", "گزارش مشکل فارسی\u200cساز",
     "فارسی\u200cسازی که تهیه کرده\u200cاید درست کار نمی\u200cکند یا بخشی از آن ایراد دارد.", true,
     false, true, 14},
    {"install", "مشکل در نصب یا اجرا",
     "فارسی\u200cساز نصب نمی\u200cشود یا بازی پس از نصب درست اجرا نمی\u200cشود.", true, false, true,
     14},
    {"translation", "گزارش اشکال ترجمه", "متن جاافتاده، غلط تایپی یا فونت ناخوانا در بازی.", true,
     false, true, 30},
    {"payment", "پرداخت و سفارش", "پرداخت انجام شد اما فارسی\u200cساز به کتابخانه اضافه نشد.",
     false, true, true, std::nullopt},
    {"request", "درخواست فارسی\u200cساز جدید", "بازی\u200cای را پیشنهاد کنید تا بررسی کنیم.", false,
     false, true, 7},
    {"account", "حساب کاربری", "ورود، ایمیل یا تغییر رمز عبور.", false, false, true, std::nullopt},
    {"legacy-forum", "انجمن قدیمی", "این بخش دیگر پاسخ داده نمی\u200cشود.", false, false, false,
     std::nullopt},
};

// The pointer leads into the static table, so it can be kept as long as the program runs. An
// unknown id gives null, which callers must handle.
const Topic* find_topic(const std::string& id) {
  for (const Topic& topic : kTopics) {
    if (id == topic.id) return &topic;
  }
  return nullptr;
}

// The position is the row's index in kTopics, counted by the route, so moving a row in the table
// changes the order the client is told.
json topic_json(const Topic& topic, int position) {
  json item = {{"id", topic.id},
               {"label", topic.label},
               {"description", topic.description},
               {"position", position},
               {"requiresProduct", topic.requires_product},
               {"requiresOrder", topic.requires_order},
               {"active", topic.active}};
  // Both branches are wrapped in json because the conditional needs one common type. The key is
  // present either way.
  item["autoCloseDays"] = topic.auto_close_days ? json(*topic.auto_close_days) : json(nullptr);
  return item;
}

// Width and height are null unless read_png_size could read them, while hasThumb follows the kind
// alone. A JPEG therefore has a thumb but no size.
json attachment_json(const AttachmentRecord& a) {
  return {{"id", a.id},
          {"kind", a.kind},
          {"filename", a.filename},
          {"contentType", a.content_type},
          {"sizeBytes", a.bytes.size()},
          {"width", a.width ? json(*a.width) : json(nullptr)},
          {"height", a.height ? json(*a.height) : json(nullptr)},
          {"hasThumb", a.kind == "image"},
          {"createdAt", a.created_at}};
}

json message_json(const State& state, const TicketRecord& ticket, const TicketMessageRecord& m) {
  // Starts as an explicit array so that a message without attachments yields [] and not null.
  json attachments = json::array();
  for (const std::string& id : m.attachment_ids) {
    // An id with no stored attachment is left out of the list instead of failing the whole reply.
    auto it = state.activity.support.attachments.find(id);
    if (it != state.activity.support.attachments.end()) {
      attachments.push_back(attachment_json(it->second));
    }
  }
  return {{"id", m.id},
          {"ticketId", ticket.id},
          {"authorRole", m.author_role},
          {"authorName", m.author_name},
          {"body", m.body},
          {"internal", false},
          {"attachments", std::move(attachments)},
          {"createdAt", m.created_at},
          {"editedAt", nullptr}};
}

// The short form used for list rows, and the base that detail_json extends. A ticket without
// messages gets an empty preview and its creation time as the last message time; an unknown
// product gives null titles but keeps its id.
json summary_json(const State& state, const TicketRecord& t) {
  const Topic* topic = find_topic(t.topic_id);
  const Product* product = t.product_id ? find_product(state.catalog, *t.product_id) : nullptr;
  const TicketMessageRecord* last = t.messages.empty() ? nullptr : &t.messages.back();
  std::string preview = last ? last->body : "";
  // The limit counts bytes, so Persian text of two-byte letters is cut near 60 letters. If byte
  // 120 is the second byte of a letter, the cut moves back to 119 and that letter is dropped
  // whole.
  if (preview.size() > 120) {
    // Cut on a character boundary: a preview must stay valid UTF-8.
    std::size_t cut = 120;
    while (cut > 0 && (static_cast<unsigned char>(preview[cut]) & 0xC0) == 0x80) --cut;
    preview.resize(cut);
  }
  return {{"id", t.id},
          {"number", t.number},
          {"topicId", t.topic_id},
          {"topicLabel", topic ? topic->label : ""},
          {"subject", t.subject},
          {"status", t.status},
          {"priority", t.priority},
          {"productId", t.product_id ? json(*t.product_id) : json(nullptr)},
          {"productTitle", product ? json(product->title) : json(nullptr)},
          {"productTitleEn", product ? json(product->title_en) : json(nullptr)},
          {"orderId", t.order_id ? json(*t.order_id) : json(nullptr)},
          {"lastMessagePreview", preview},
          {"lastMessageAt", last ? last->created_at : t.created_at},
          {"unread", t.unread},
          {"createdAt", t.created_at}};
}

// Extends the summary, so a field added there appears here as well.
json detail_json(const State& state, const TicketRecord& t) {
  json detail = summary_json(state, t);
  json messages = json::array();
  for (const auto& m : t.messages) messages.push_back(message_json(state, t, m));
  detail["messages"] = std::move(messages);
  detail["diagnostics"] = t.diagnostics;
  // A solved ticket can still be replied to; reply_ticket then sets it back to open.
  detail["canReply"] = t.status != "closed";
  return detail;
}

// On success the pointer refers to the record inside the state, so changes made through it are
// changes to the stored ticket.
Result<TicketRecord*, Response> own_ticket(State& state, const Account& account,
                                           const std::string& id) {
  auto it = state.activity.support.tickets.find(id);
  // Another user's ticket is as unknown as a missing one.
  if (it == state.activity.support.tickets.end() || it->second.owner != account.id) {
    return fail(not_found("تیکت پیدا نشد."));
  }
  return &it->second;
}

// Shared by replies, status actions and uploads, so a closed ticket is refused with the same
// status and code in each case.
Response ticket_closed() {
  return api_error(409, "TICKET_CLOSED", "این تیکت بسته شده است؛ یک تیکت تازه باز کنید.");
}

// A required text member, trimmed, of 1 to `max` characters.
Result<std::string, Response> message_text(const json& body, std::string_view key,
                                           std::size_t max) {
  auto text = required_string(body, key);
  if (!text) return fail(std::move(text).error());
  // Trimming comes before both checks: text made of spaces alone counts as empty, and spaces
  // around the text do not use up the limit.
  const std::string trimmed = trim_unicode(*text);
  if (trimmed.empty()) return fail(validation_failed(key, "این بخش را خالی نگذارید."));
  if (code_points(trimmed) > max) return fail(validation_failed(key, "متن بیش از حد طولانی است."));
  return trimmed;
}

// The text of a message. Words are required unless the message carries attachments: a screenshot
// or a log may say everything, and the launcher sends such a message with an empty body.
Result<std::string, Response> message_body(const json& body) {
  // This only decides whether words are required. The ids themselves are checked later by
  // unsent_attachments, so a list with bad ids passes here and is refused there.
  const auto ids = body.find("attachmentIds");
  const bool attached = ids != body.end() && ids->is_array() && !ids->empty();
  if (!attached) return message_text(body, "body", kMaxMessage);
  auto text = required_string(body, "body");
  if (!text) return fail(std::move(text).error());
  // An empty result is accepted from here on, because the message carries attachments. The member
  // itself must still be present, as required_string is asked for it first.
  const std::string trimmed = trim_unicode(*text);
  if (code_points(trimmed) > kMaxMessage) {
    return fail(validation_failed("body", "متن بیش از حد طولانی است."));
  }
  return trimmed;
}

// The ids of `attachmentIds`: the caller's own uploads that no message carries yet, each once,
// at most five, and bound to no other ticket.
Result<std::vector<std::string>, Response> unsent_attachments(State& state, const Account& account,
                                                              const json& body,
                                                              const std::string& ticket_id) {
  // The member is required even without attachments; such a message sends an empty array. The
  // presence test has to come first, because reading a missing key of a const json object with []
  // is undefined.
  if (!body.contains("attachmentIds") || !body["attachmentIds"].is_array()) {
    return fail(validation_failed("attachmentIds", "فهرست پیوست\u200cها معتبر نیست."));
  }
  std::vector<std::string> ids;
  for (const json& id : body["attachmentIds"]) {
    if (!id.is_string()) {
      return fail(validation_failed("attachmentIds", "فهرست پیوست\u200cها معتبر نیست."));
    }
    ids.push_back(id.get<std::string>());
  }
  // Tested before the loop below, which compares each id with those in front of it and so does
  // more work as the list grows.
  if (ids.size() > kMaxAttachmentsPerMessage) {
    return fail(validation_failed("attachmentIds", "هر پیام حداکثر ۵ پیوست می\u200cپذیرد."));
  }
  auto& attachments = state.activity.support.attachments;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    // Searches only the ids before position i; reaching the end of that range means no duplicate.
    // For a, b, a the third id is found at index 0 and the request is refused.
    if (std::find(ids.begin(), ids.begin() + static_cast<std::ptrdiff_t>(i), ids[i]) !=
        ids.begin() + static_cast<std::ptrdiff_t>(i)) {
      return fail(validation_failed("attachmentIds", "یک پیوست دو بار آمده است."));
    }
    auto it = attachments.find(ids[i]);
    // A foreign upload gets the same answer as a missing one, so the reply does not reveal that
    // the id exists.
    if (it == attachments.end() || it->second.owner != account.id) {
      return fail(not_found("پیوست پیدا نشد."));
    }
    const AttachmentRecord& a = it->second;
    // An empty ticket_id means the file was uploaded without naming a ticket and may go to
    // whichever of the user's tickets takes it first. A new ticket has a fresh id, so files
    // uploaded for an existing ticket are refused there.
    if (a.sent || (!a.ticket_id.empty() && a.ticket_id != ticket_id)) {
      return fail(validation_failed("attachmentIds", "این پیوست پیش\u200cتر فرستاده شده است."));
    }
  }
  return ids;
}

// Call it with ids that unsent_attachments has just accepted: at() throws for an unknown id. Once
// marked sent, an attachment can be neither used in another message nor deleted.
void attach_to(State& state, const std::vector<std::string>& ids, const std::string& ticket_id) {
  for (const std::string& id : ids) {
    AttachmentRecord& a = state.activity.support.attachments.at(id);
    a.ticket_id = ticket_id;
    a.sent = true;
  }
}

// A value of the wrong type reads as absent here, so null_or_text has to run first. Without it, a
// numeric productId would be dropped silently instead of refused.
std::optional<std::string> optional_text(const json& body, std::string_view key) {
  auto it = body.find(key);
  if (it == body.end() || it->is_null()) return std::nullopt;
  return it->is_string() ? std::optional(it->get<std::string>()) : std::nullopt;
}

// Accepts a missing key, null or a string, which are the forms optional_text can tell apart
// correctly.
bool null_or_text(const json& body, std::string_view key) {
  auto it = body.find(key);
  return it == body.end() || it->is_null() || it->is_string();
}

// The checks run from the body's own shape to lookups in the state, and the first failure is the
// answer. The ticket is stored and the attachments are marked sent only after the last check has
// passed.
Response create_ticket(State& state, const Request& request, const Account& account) {
  auto body = read_object_body(request);
  if (!body) return body.error();
  auto topic_id = required_string(*body, "topicId");
  if (!topic_id) return topic_id.error();
  const Topic* topic = find_topic(*topic_id);
  if (!topic || !topic->active)
    return validation_failed("topicId", "موضوع انتخاب\u200cشده معتبر نیست.");
  auto subject = message_text(*body, "subject", kMaxSubject);
  if (!subject) return subject.error();
  auto text = message_body(*body);
  if (!text) return text.error();
  for (const char* key : {"productId", "orderId"}) {
    if (!null_or_text(*body, key)) return validation_failed(key, "شناسه معتبر نیست.");
  }
  // The key must be present, though its value may be null: a client without diagnostics has to say
  // so.
  if (!body->contains("diagnostics") ||
      !((*body)["diagnostics"].is_object() || (*body)["diagnostics"].is_null())) {
    return validation_failed("diagnostics", "اطلاعات سیستم معتبر نیست.");
  }
  const auto product_id = optional_text(*body, "productId");
  const auto order_id = optional_text(*body, "orderId");
  if (topic->requires_product && !product_id) {
    return validation_failed("productId", "محصول مربوط به این موضوع را انتخاب کنید.");
  }
  // Runs for optional products too: a topic that does not require a product still refuses an
  // unknown one.
  if (product_id && !find_product(state.catalog, *product_id)) return not_found("محصول پیدا نشد.");
  if (topic->requires_order && !order_id) {
    return validation_failed("orderId", "سفارش مربوط به این موضوع را انتخاب کنید.");
  }
  // Like the product, an optional order is checked whenever it is given. It must also belong to
  // the caller, and a foreign order is answered as unknown.
  if (order_id) {
    auto it = state.activity.store.orders.find(*order_id);
    if (it == state.activity.store.orders.end() || it->second.owner != account.id) {
      return not_found("سفارش پیدا نشد.");
    }
  }
  SupportState& support = state.activity.support;
  TicketRecord ticket;
  // The number is taken before the attachments are checked, because that check needs the ticket's
  // id. A refused list still uses up the number, so ticket numbers rise but may have gaps.
  ticket.number = support.next_ticket++;
  ticket.id = "tkt_" + std::to_string(ticket.number);
  auto ids = unsent_attachments(state, account, *body, ticket.id);
  if (!ids) return ids.error();
  ticket.owner = account.id;
  ticket.topic_id = topic->id;
  ticket.subject = *subject;
  ticket.product_id = product_id;
  ticket.order_id = order_id;
  if ((*body)["diagnostics"].is_object()) ticket.diagnostics = (*body)["diagnostics"];
  ticket.created_at = iso_time(now_seconds(state));
  // Messages and attachments draw their ids from the same counter, so the numbers within one
  // prefix need not be consecutive. The first message shares the ticket's creation time.
  ticket.messages.push_back({next_id("msg_", support.next_id), "user", account.display_name, *text,
                             *ids, ticket.created_at});
  // Done after the last check that can refuse the request, so a failed attempt leaves the uploads
  // free for another try.
  attach_to(state, *ids, ticket.id);
  // Copied out because the ticket is moved into the map on the next line and its own id can no
  // longer be relied on afterwards.
  const std::string id = ticket.id;
  support.tickets[id] = std::move(ticket);
  return ok(detail_json(state, support.tickets[id]), 201);
}

// Ownership is settled before the body is read, so a foreign ticket is answered as not found
// whatever was sent. A closed ticket is refused before the text and attachments are examined.
Response reply_ticket(State& state, const Request& request, const Account& account,
                      const std::string& id) {
  auto ticket = own_ticket(state, account, id);
  if (!ticket) return ticket.error();
  auto body = read_object_body(request);
  if (!body) return body.error();
  if ((*ticket)->status == "closed") return ticket_closed();
  auto text = message_body(*body);
  if (!text) return text.error();
  auto ids = unsent_attachments(state, account, *body, id);
  if (!ids) return ids.error();
  // The first star unwraps the result and the second follows the pointer, so t is the stored
  // ticket and not a copy.
  TicketRecord& t = **ticket;
  t.messages.push_back({next_id("msg_", state.activity.support.next_id), "user",
                        account.display_name, *text, *ids, iso_time(now_seconds(state))});
  attach_to(state, *ids, id);
  // The user's word puts the ticket back with the support team, a solved one included.
  t.status = "open";
  return ok(message_json(state, t, t.messages.back()), 201);
}

// Runs one of the three actions registered in add_support_routes. These requests carry no content,
// and a body is refused before the ticket is looked up.
Response ticket_action(State& state, const Request& request, const Account& account,
                       const std::string& id, const std::string& action) {
  if (auto refused = refuse_body(request)) return *refused;
  auto ticket = own_ticket(state, account, id);
  if (!ticket) return ticket.error();
  TicketRecord& t = **ticket;
  // Handled before the closed check, so a closed ticket can still be marked as read. The answer is
  // a short object, while the other actions return the whole ticket.
  if (action == "read") {
    t.unread = false;
    return ok({{"ticketId", t.id}, {"unread", false}});
  }
  if (t.status == "closed") return ticket_closed();
  if (action == "solve") {
    t.status = "solved";
    // The change is also recorded in the conversation as a system message with no author name,
    // which makes it the ticket's last message and so its preview.
    t.messages.push_back({next_id("msg_", state.activity.support.next_id),
                          "system",
                          "",
                          "کاربر این تیکت را حل\u200cشده اعلام کرد.",
                          {},
                          iso_time(now_seconds(state))});
  } else if (t.status == "solved") {
    // Reached by "reopen" on a solved ticket. On an open or pending ticket that action matches
    // neither branch: the status stays as it is, no message is added, and the current ticket is
    // returned.
    t.status = "open";
    t.messages.push_back({next_id("msg_", state.activity.support.next_id),
                          "system",
                          "",
                          "کاربر این تیکت را دوباره باز کرد.",
                          {},
                          iso_time(now_seconds(state))});
  }
  return ok(detail_json(state, t));
}

Response list_tickets(State& state, const Request& request, const Account& account) {
  auto status = query_text(request, "status");
  if (!status) return status.error();
  // The empty string is a listed value and, like "all", selects tickets of every status.
  static const std::vector<std::string> kStatuses = {"",        "all",    "active", "open",
                                                     "pending", "solved", "closed"};
  if (std::find(kStatuses.begin(), kStatuses.end(), *status) == kStatuses.end()) {
    return validation_failed("status", "وضعیت درخواست\u200cشده معتبر نیست.");
  }
  auto page = query_integer(request, "page", 1, 1000000, 1);
  if (!page) return page.error();
  auto page_size = query_integer(request, "pageSize", 1, kMaxPageSize, 20);
  if (!page_size) return page_size.error();
  // The launcher's two tabs ask for "open" (everything still in progress, waiting on either side)
  // and "closed" (everything finished, solved included); "pending" and "solved" name one status.
  const auto listed = [&status](const std::string& ticket_status) {
    const bool active = ticket_status == "open" || ticket_status == "pending";
    if (*status == "" || *status == "all") return true;
    if (*status == "active" || *status == "open") return active;
    if (*status == "closed") return !active;
    return *status == ticket_status;
  };
  // Holds pointers into the ticket map, which does not change during the request, so messages are
  // not copied. Sorting uses the number and not the id, because as text "tkt_999" ranks above
  // "tkt_1000".
  std::vector<const TicketRecord*> matching;
  for (const auto& [id, t] : state.activity.support.tickets) {
    if (t.owner == account.id && listed(t.status)) matching.push_back(&t);
  }
  // Newest first.
  std::sort(matching.begin(), matching.end(),
            [](const TicketRecord* a, const TicketRecord* b) { return a->number > b->number; });
  json items = json::array();
  // Pages count from 1: page 3 with 20 per page begins at index 40. A page past the end skips the
  // loop and gives an empty list.
  const std::size_t begin = static_cast<std::size_t>((*page - 1) * *page_size);
  for (std::size_t i = begin; i < matching.size() && i < begin + *page_size; ++i) {
    items.push_back(summary_json(state, *matching[i]));
  }
  // The total counts the matching tickets before paging, so the client can work out how many pages
  // there are.
  return ok({{"items", std::move(items)},
             {"page", *page},
             {"pageSize", *page_size},
             {"total", matching.size()}});
}

// ---- Attachments ------------------------------------------------------------------------------

struct FormPart {
  std::string name;
  // Empty when the part has no filename parameter, which is how an ordinary form field differs
  // from a file.
  std::optional<std::string> filename;
  std::string content;
};

// A parameter of a Content-Disposition line: name="value", with the escapes browsers write
// for '"', CR and LF undone.
std::optional<std::string> disposition_parameter(const std::string& line, const std::string& key) {
  // The leading "; " keeps a search for name from matching inside filename: the text ;
  // filename="a.png" contains name=" but not ; name=".
  const std::string marker = "; " + key + "=\"";
  const std::size_t start = line.find(marker);
  if (start == std::string::npos) return std::nullopt;
  const std::size_t from = start + marker.size();
  // The first quote ends the value, so a quote that belongs to a file name has to arrive as %22.
  const std::size_t end = line.find('"', from);
  if (end == std::string::npos) return std::nullopt;
  std::string value = line.substr(from, end - from);
  for (const auto& [escape, plain] :
       {std::pair{"%22", "\""}, std::pair{"%0D", "\r"}, std::pair{"%0A", "\n"}}) {
    // Each escape shrinks from three characters to one, and the search goes on after the
    // replacement: a%22b.png becomes a"b.png. Other percent sequences stay as they are.
    for (std::size_t at = value.find(escape); at != std::string::npos;
         at = value.find(escape, at + 1)) {
      value.replace(at, 3, plain);
    }
  }
  return value;
}

// RFC 7578, read strictly: every part with a form-data Content-Disposition and a name, nothing
// before the first delimiter or after the last.
Result<std::vector<FormPart>, Response> read_form(const Request& request) {
  const auto malformed = [] {
    return api_error(400, codes::validation_failed, "بدنه\u200cی چندبخشی درخواست معتبر نیست.",
                     {{"field", "body"}});
  };
  const std::string type = header(request.headers, "Content-Type").value_or("");
  const std::string prefix = "multipart/form-data; boundary=";
  // Only the prefix is compared without regard to case. The boundary is case-sensitive and is
  // taken as written. A shorter header simply fails to match, since substr stops at the end.
  if (ascii_lower(type.substr(0, prefix.size())) != prefix) {
    return fail(api_error(415, codes::validation_failed,
                          "این درخواست باید به شکل multipart/form-data باشد.",
                          {{"field", "Content-Type"}}));
  }
  const std::string boundary = type.substr(prefix.size());
  // RFC 2046 limits a boundary to 70 characters.
  if (boundary.empty() || boundary.size() > 70) return fail(malformed());
  const std::string delimiter = "--" + boundary;
  const std::string& body = request.body;
  // Searching backwards from position 0 tests the start of the body alone, so text before the
  // first delimiter is refused.
  if (body.rfind(delimiter + "\r\n", 0) != 0) return fail(malformed());
  std::vector<FormPart> parts;
  // At the top of the loop this is the offset of a part's first header byte. With boundary X the
  // delimiter --X takes 3 bytes and the line break 2, so the first part starts at 5.
  std::size_t at = delimiter.size() + 2;
  while (true) {
    const std::size_t head_end = body.find("\r\n\r\n", at);
    if (head_end == std::string::npos) return fail(malformed());
    const std::string head = body.substr(at, head_end - at);
    // The line break before the delimiter belongs to the delimiter, so a file keeps its own last
    // newline. The search starts right after the blank line, which lets an empty part match at
    // once with a content length of 0.
    const std::size_t next = body.find("\r\n" + delimiter, head_end + 4);
    if (next == std::string::npos) return fail(malformed());
    FormPart part;
    part.content = body.substr(head_end + 4, next - head_end - 4);
    std::size_t line_start = 0;
    bool has_disposition = false;
    // With <=, an empty header block still goes through the loop once and is refused as an unknown
    // line. After the last line, line_start is two past the end and the loop stops.
    while (line_start <= head.size()) {
      std::size_t line_end = head.find("\r\n", line_start);
      if (line_end == std::string::npos) line_end = head.size();
      const std::string line = head.substr(line_start, line_end - line_start);
      // The lowered copy serves to recognise the header. Parameters are read from the original
      // line, so field and file names keep their case.
      const std::string lower = ascii_lower(line);
      if (lower.rfind("content-disposition: form-data", 0) == 0) {
        auto name = disposition_parameter(line, "name");
        if (!name || has_disposition) return fail(malformed());
        part.name = *name;
        part.filename = disposition_parameter(line, "filename");
        has_disposition = true;
      } else if (lower.rfind("content-type:", 0) != 0) {
        // Headers other than Content-Disposition and Content-Type are refused. The part's declared
        // type is accepted but not used; attachment_kind goes by the file name.
        return fail(malformed());
      }
      line_start = line_end + 2;
    }
    if (!has_disposition) return fail(malformed());
    parts.push_back(std::move(part));
    // Skips the line break and the delimiter. What follows decides: two dashes end the form, a
    // line break starts another part, and anything else, including the end of the body, is
    // malformed.
    at = next + 2 + delimiter.size();
    if (body.compare(at, 2, "--") == 0) {
      const std::string rest = body.substr(at + 2);
      // One line break after the closing delimiter is tolerated, and nothing more.
      if (!rest.empty() && rest != "\r\n") return fail(malformed());
      return parts;
    }
    if (body.compare(at, 2, "\r\n") != 0) return fail(malformed());
    at += 2;
  }
}

// "image", "text" or "archive" and the content type served, by the file name's extension.
std::optional<std::pair<std::string, std::string>> attachment_kind(const std::string& filename) {
  // The last dot counts, so notes.old.txt is read as txt. A name that is just an extension, such
  // as .txt, is refused, and so is one that ends in a dot.
  const std::size_t dot = filename.rfind('.');
  if (dot == std::string::npos || dot == 0) return std::nullopt;
  const std::string extension = ascii_lower(filename.substr(dot + 1));
  if (extension == "png") return std::pair{"image", "image/png"};
  if (extension == "jpg" || extension == "jpeg") return std::pair{"image", "image/jpeg"};
  if (extension == "webp") return std::pair{"image", "image/webp"};
  if (extension == "zip") return std::pair{"archive", "application/zip"};
  if (extension == "json") return std::pair{"text", "application/json"};
  // These extensions are all served as plain text, whatever their own format.
  for (const char* text : {"txt", "log", "ini", "cfg", "csv", "key"}) {
    if (extension == text) return std::pair{"text", "text/plain; charset=utf-8"};
  }
  return std::nullopt;
}

// Goes by the content and not the extension: a PNG named .jpg still gets its size. Anything else
// is left without width and height, which is not an error.
void read_png_size(AttachmentRecord& a) {
  static const std::string kSignature = "\x89PNG\r\n\x1a\n";
  // 24 bytes are the 8-byte signature, the 8-byte length and type of the first chunk, and the two
  // 4-byte sizes read below. The length test also keeps be32 inside the buffer.
  if (a.bytes.size() < 24 || a.bytes.compare(0, 8, kSignature) != 0) return;
  const auto be32 = [&](std::size_t at) {
    int value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      // The cast matters where char is signed: a byte of 0x80 or more would otherwise turn
      // negative and overwrite the higher bits.
      value = (value << 8) | static_cast<unsigned char>(a.bytes[at + i]);
    }
    return value;
  };
  // PNG stores both numbers with the high byte first: 00 00 07 80 gives a width of 1920.
  a.width = be32(16);
  a.height = be32(20);
}

Response upload_attachment(State& state, const Request& request, const Account& account) {
  auto parts = read_form(request);
  if (!parts) return parts.error();
  const FormPart* file = nullptr;
  const FormPart* ticket = nullptr;
  for (const FormPart& part : *parts) {
    // A reference to the pointer, so one test catches duplicates of both fields. A name other than
    // "file" picks the ticket slot, but the check below refuses it unless it is "ticketId".
    const FormPart*& slot = part.name == "file" ? file : ticket;
    if ((part.name != "file" && part.name != "ticketId") || slot != nullptr) {
      return validation_failed(part.name, "بخش ناشناخته یا تکراری در درخواست.");
    }
    slot = &part;
  }
  if (!file || !file->filename || file->filename->empty()) {
    return validation_failed("file", "فایلی فرستاده نشده است.");
  }
  auto kind = attachment_kind(*file->filename);
  if (!kind) {
    return api_error(415, codes::validation_failed, "این نوع فایل پذیرفته نمی\u200cشود.",
                     {{"field", "file"}});
  }
  if (file->content.empty()) return validation_failed("file", "فایل خالی است.");
  // The kind has to be known first, because archives have a limit of their own. The limit used is
  // sent back in the error.
  const std::size_t limit = kind->first == "archive" ? kMaxArchiveBytes : kMaxAttachmentBytes;
  if (file->content.size() > limit) {
    return api_error(413, codes::validation_failed, "حجم فایل بیش از حد مجاز است.",
                     {{"field", "file"}, {"maxBytes", limit}});
  }
  AttachmentRecord a;
  // The ticket is optional. When named, it must be the caller's and not closed, and the upload can
  // then be sent on that ticket alone.
  if (ticket) {
    auto owned = own_ticket(state, account, ticket->content);
    if (!owned) return owned.error();
    if ((*owned)->status == "closed") return ticket_closed();
    a.ticket_id = ticket->content;
  }
  a.id = next_id("att_", state.activity.support.next_id);
  a.owner = account.id;
  a.kind = kind->first;
  a.content_type = kind->second;
  a.filename = *file->filename;
  a.bytes = file->content;
  a.created_at = iso_time(now_seconds(state));
  read_png_size(a);
  const std::string id = a.id;
  // The assignment yields the map entry, so stored refers to the saved record and not to the
  // moved-from local.
  auto& stored = state.activity.support.attachments[id] = std::move(a);
  return ok(attachment_json(stored), 201);
}

// Finds an attachment the caller may see: one they uploaded, or one already sent on a ticket they
// own. The second case does not make them its owner, so changes need a further check.
Result<AttachmentRecord*, Response> own_attachment(State& state, const Account& account,
                                                   const std::string& id) {
  auto it = state.activity.support.attachments.find(id);
  if (it == state.activity.support.attachments.end()) return fail(not_found("پیوست پیدا نشد."));
  AttachmentRecord& a = it->second;
  const auto ticket = state.activity.support.tickets.find(a.ticket_id);
  // Until it is sent, a file is visible to its uploader alone, even if it already names a ticket.
  const bool on_own_ticket = a.sent && ticket != state.activity.support.tickets.end() &&
                             ticket->second.owner == account.id;
  if (a.owner != account.id && !on_own_ticket) return fail(not_found("پیوست پیدا نشد."));
  return &a;
}

Response attachment_file(State& state, const Request& request, const Account& account,
                         const std::string& id) {
  auto variant = query_text(request, "variant");
  if (!variant) return variant.error();
  if (*variant != "full" && *variant != "thumb") {
    return validation_failed("variant", "نوع نمایش پیوست معتبر نیست.");
  }
  auto a = own_attachment(state, account, id);
  if (!a) return a.error();
  // Only images have a thumb. It is served from the same stored bytes as the full variant, without
  // scaling.
  if (*variant == "thumb" && (*a)->kind != "image") {
    return not_found("این پیوست پیش\u200cنمایش ندارد.");
  }
  Response response;
  // The content type comes from the file name's extension, so nosniff tells browsers not to guess
  // another from the bytes. "attachment" asks them to download the file instead of showing it.
  response.headers = {{"Content-Type", (*a)->content_type},
                      {"Content-Disposition", "attachment"},
                      {"X-Content-Type-Options", "nosniff"},
                      {"Cache-Control", "private, no-store"}};
  response.body = (*a)->bytes;
  return response;
}

Response delete_attachment(State& state, const Request& request, const Account& account,
                           const std::string& id) {
  if (auto refused = refuse_body(request)) return *refused;
  auto a = own_attachment(state, account, id);
  if (!a) return a.error();
  // own_attachment also lets in the owner of the ticket the file was sent on; deleting is reserved
  // for the uploader.
  if ((*a)->owner != account.id) return not_found("پیوست پیدا نشد.");
  // A sent file stays, because a message refers to it by id.
  if ((*a)->sent) {
    return api_error(409, codes::forbidden, "پیوست فرستاده\u200cشده را نمی\u200cتوان حذف کرد.");
  }
  // The record that a points to is gone after this, so the answer is built from id.
  state.activity.support.attachments.erase(id);
  return ok({{"id", id}, {"deleted", true}});
}

}  // namespace

// Writes records directly, without the checks the handlers make, so the data here must agree by
// itself. Keep the ticket numbers clear of those next_ticket hands out, because create_ticket
// would store a new ticket over the same key. Without the demo account nothing is added.
void seed_support(State& state) {
  const Account* demo = find_account_by_email(state.auth, kDemoEmail);
  if (!demo) return;
  SupportState& support = state.activity.support;
  const json diagnostics = {{"arch", "x86_64"},
                            {"launcherVersion", "1.2.0"},
                            {"os", "linux"},
                            {"webviewVersion", "2.44.3"}};
  // Fills the fields the samples share; messages are left for each caller to add.
  const auto ticket = [&](long long number, const char* topic, const char* subject,
                          const char* status, std::optional<std::string> product,
                          const char* created, bool unread) {
    TicketRecord t;
    t.number = number;
    t.id = "tkt_" + std::to_string(number);
    t.owner = demo->id;
    t.topic_id = topic;
    t.subject = subject;
    t.status = status;
    t.product_id = std::move(product);
    t.diagnostics = diagnostics;
    t.created_at = created;
    t.unread = unread;
    return t;
  };
  AttachmentRecord log;
  log.id = "att_seed_log";
  log.owner = demo->id;
  // The link has to be set on both sides: the first message below lists this id, and this names
  // the ticket. Handlers get the same effect through attach_to.
  log.ticket_id = "tkt_1040";
  log.sent = true;
  log.kind = "text";
  log.filename = "launcher.log";
  log.content_type = "text/plain; charset=utf-8";
  log.bytes =
      "2025-06-08 21:14:02 install demo-game 1.4.2: verifying\n"
      "2025-06-08 21:14:05 install demo-game 1.4.2: error: Data/Fonts/ui.ttf is in use\n";
  log.created_at = "2025-06-08T21:15:00Z";
  // Copied and not moved, since log.id is still needed for the message below.
  support.attachments[log.id] = log;

  // The unread sample, which gives the demo user a count of 1 in the unread route.
  TicketRecord install = ticket(1040, "install", "خطای «فایل در حال استفاده است» هنگام نصب",
                                "pending", "demo-game", "2025-06-08T21:15:00Z", true);
  install.messages = {
      {"msg_seed_1",
       "user",
       demo->display_name,
       "سلام، هنگام نصب فارسی\u200cساز پیام می\u200cدهد که فایل فونت در حال استفاده است. "
       "گزارش لانچر را پیوست کردم.",
       {log.id},
       "2025-06-08T21:15:00Z"},
      {"msg_seed_2",
       "admin",
       "پشتیبانی ماولت",
       "سلام، ممنون از گزارش. لطفاً پیش از نصب بازی و لانچر استیم را کامل ببندید و دوباره "
       "نصب را بزنید. اگر مشکل ماند همین\u200cجا خبر بدهید.",
       {},
       "2025-06-09T08:02:00Z"}};
  support.tickets[install.id] = std::move(install);

  // A solved sample: it appears under the "closed" filter but can be reopened.
  TicketRecord payment = ticket(1031, "account", "تغییر ایمیل حساب", "solved", std::nullopt,
                                "2025-04-02T10:00:00Z", false);
  payment.messages = {
      {"msg_seed_3",
       "user",
       demo->display_name,
       "می\u200cخواهم ایمیل حسابم را عوض کنم.",
       {},
       "2025-04-02T10:00:00Z"},
      {"msg_seed_4",
       "admin",
       "پشتیبانی ماولت",
       "از بخش تنظیمات حساب، ایمیل تازه را وارد کنید؛ پیوند تأیید برایتان فرستاده می\u200cشود.",
       {},
       "2025-04-02T12:30:00Z"},
      {"msg_seed_5",
       "system",
       "",
       "کاربر این تیکت را حل\u200cشده اعلام کرد.",
       {},
       "2025-04-03T09:00:00Z"}};
  support.tickets[payment.id] = std::move(payment);

  // A closed sample: replies, "solve" and "reopen" are refused with 409, while "read" still works.
  TicketRecord old = ticket(1012, "translation", "غلط تایپی در منوی تنظیمات", "closed",
                            "misty-city", "2024-11-20T16:40:00Z", false);
  old.messages = {{"msg_seed_6",
                   "user",
                   demo->display_name,
                   "در منوی تنظیمات «صدا» به شکل «صدآ» آمده است.",
                   {},
                   "2024-11-20T16:40:00Z"},
                  {"msg_seed_7",
                   "admin",
                   "تیم ترجمه",
                   "درست شد و در به\u200cروزرسانی بعدی می\u200cآید. سپاس!",
                   {},
                   "2024-11-22T11:00:00Z"}};
  support.tickets[old.id] = std::move(old);
}

// The handlers keep a reference to the state, so it must outlive the router.
void add_support_routes(Router& router, State& state) {
  // Wraps each handler in signed_in, which supplies the account the handlers use for their
  // ownership checks.
  const auto own = [&state](auto handler) { return signed_in(state, handler); };
  add_route(router, "GET", "/api/v1/support/topics",
            own([](const Request&, const Params&, const Account&) {
              json items = json::array();
              int position = 0;
              // Inactive topics are listed and numbered too; the active flag lets the client tell
              // them apart.
              for (const Topic& topic : kTopics) items.push_back(topic_json(topic, position++));
              return ok({{"items", std::move(items)}});
            }));
  add_route(router, "GET", "/api/v1/support/unread",
            own([&state](const Request&, const Params&, const Account& a) {
              long long count = 0;
              for (const auto& [id, t] : state.activity.support.tickets) {
                if (t.owner == a.id && t.unread) ++count;
              }
              return ok({{"tickets", count}});
            }));
  add_route(router, "GET", "/api/v1/support/tickets",
            own([&state](const Request& r, const Params&, const Account& a) {
              return list_tickets(state, r, a);
            }));
  add_route(router, "POST", "/api/v1/support/tickets",
            own([&state](const Request& r, const Params&, const Account& a) {
              return create_ticket(state, r, a);
            }));
  add_route(router, "GET", "/api/v1/support/tickets/{ticketId}",
            own([&state](const Request&, const Params& p, const Account& a) -> Response {
              auto ticket = own_ticket(state, a, p.at("ticketId"));
              if (!ticket) return ticket.error();
              return ok(detail_json(state, **ticket));
            }));
  add_route(router, "POST", "/api/v1/support/tickets/{ticketId}/messages",
            own([&state](const Request& r, const Params& p, const Account& a) {
              return reply_ticket(state, r, a, p.at("ticketId"));
            }));
  // Each handler keeps its own copy of the action name. ticket_action treats whatever is neither
  // "read" nor "solve" as "reopen", so a new name here needs its own branch there.
  for (const char* action : {"read", "solve", "reopen"}) {
    add_route(router, "POST", std::string("/api/v1/support/tickets/{ticketId}/") + action,
              own([&state, action = std::string(action)](const Request& r, const Params& p,
                                                         const Account& a) {
                return ticket_action(state, r, a, p.at("ticketId"), action);
              }));
  }
  add_route(router, "POST", "/api/v1/support/attachments",
            own([&state](const Request& r, const Params&, const Account& a) {
              return upload_attachment(state, r, a);
            }));
  add_route(router, "GET", "/api/v1/support/attachments/{attachmentId}",
            own([&state](const Request& r, const Params& p, const Account& a) {
              return attachment_file(state, r, a, p.at("attachmentId"));
            }));
  add_route(router, "DELETE", "/api/v1/support/attachments/{attachmentId}",
            own([&state](const Request& r, const Params& p, const Account& a) {
              return delete_attachment(state, r, a, p.at("attachmentId"));
            }));
}

}  // namespace mavlet::sandbox
