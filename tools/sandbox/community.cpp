/*
 * Answers the comment, FAQ and favourite endpoints, keeping comments and favourites in
 * `state.activity.community`. seed_community fills that record with demo content, and
 * add_community_routes binds the handlers to their paths behind signed_in, which hands them the
 * account. Comments lie in one flat vector, new ones at the end, linked by `reply_to_id`; threads
 * are worked out on each request by following those links. Handlers that change state make their
 * checks first, so a refused request leaves the comments and favourites as they were. Accounts
 * must exist before seeding, since the demo favourites are stored under the demo account's id.
 */
#include "community.hpp"

#include <algorithm>

#include "activity.hpp"
#include "auth.hpp"
#include "catalog.hpp"
#include "json_body.hpp"
#include "library.hpp"
#include "reply.hpp"

namespace mavlet::sandbox {
namespace {

using nlohmann::json;

// ---- Comments ---------------------------------------------------------------------------------

const CommentRecord* find_comment(const State& state, const std::string& id) {
  // A linear search that returns a pointer into the vector; it must not be kept across an
  // insertion or a removal, which may move the records.
  for (const CommentRecord& c : state.activity.community.comments) {
    if (c.id == id) return &c;
  }
  return nullptr;
}

json comment_json(const State& state, const CommentRecord& c, const Account& viewer) {
  // Stays null for a top-level comment and also when the parent no longer exists; both reply
  // fields are then null.
  const CommentRecord* parent =
      c.reply_to_id.empty() ? nullptr : find_comment(state, c.reply_to_id);
  return {{"id", c.id},
          {"productId", c.product_id},
          {"authorName", c.author_name},
          {"isAdmin", c.is_admin},
          {"isBuyer", c.is_buyer},
          {"isMine", !c.author_id.empty() && c.author_id == viewer.id},
          {"pinned", c.pinned},
          {"spoiler", c.spoiler},
          {"pending", false},
          {"body", c.body},
          {"replyToId", parent ? json(parent->id) : json(nullptr)},
          {"replyToName", parent ? json(parent->author_name) : json(nullptr)},
          {"rating", c.rating ? json(*c.rating) : json(nullptr)},
          {"createdAt", c.created_at}};
}

// The thread a comment belongs to: itself for a top-level one, else its top-level parent.
std::string thread_of(const State& state, const CommentRecord& c) {
  // With C replying to B and B to A, the walk from C ends at A. It ends because a reply can name
  // just a comment that already exists, so the links cannot form a circle.
  const CommentRecord* at = &c;
  while (!at->reply_to_id.empty()) {
    const CommentRecord* parent = find_comment(state, at->reply_to_id);
    // If the parent cannot be found, the comment reached last stands as the head of the thread.
    if (!parent) break;
    at = parent;
  }
  return at->id;
}

Result<std::pair<long long, long long>, Response> page_query(const Request& request) {
  // The page is checked before the size, so when both are wrong the caller hears about the page.
  // The result is {page, size}.
  auto page = query_integer(request, "page", 1, 1000000, std::nullopt);
  if (!page) return fail(std::move(page).error());
  auto size = query_integer(request, "pageSize", 1, kMaxCommentPageSize, std::nullopt);
  if (!size) return fail(std::move(size).error());
  return std::pair{*page, *size};
}

Response product_comments(const State& state, const Request& request, const Account& viewer,
                          const std::string& product_id) {
  if (!find_product(state.catalog, product_id)) return not_found("محصول پیدا نشد.");
  auto paging = page_query(request);
  if (!paging) return paging.error();
  std::vector<const CommentRecord*> tops;
  for (const CommentRecord& c : state.activity.community.comments) {
    // Pointers avoid copying the records for the sort; they hold because this handler does not
    // change the vector.
    if (c.product_id == product_id && c.reply_to_id.empty()) tops.push_back(&c);
  }
  // Pinned first, then newest first.
  std::stable_sort(tops.begin(), tops.end(), [](const CommentRecord* a, const CommentRecord* b) {
    // The seeded announcement of 10 May thus stays above the comment of 20 May.
    if (a->pinned != b->pinned) return a->pinned;
    // The times are ISO text of one form, so comparing them as strings compares them as times.
    // Equal times keep the order of the vector, as the sort is stable.
    return a->created_at > b->created_at;
  });
  std::vector<json> all;
  for (const CommentRecord* c : tops) {
    json item = comment_json(state, *c, viewer);
    // Counts the whole thread, so a reply to a reply adds to the top comment as well. The seeded
    // five-star comment on demo-game starts with 2. Each top comment scans the whole vector, which
    // is acceptable for demo data but grows with the square of its size.
    long long replies = 0;
    for (const CommentRecord& r : state.activity.community.comments) {
      if (!r.reply_to_id.empty() && thread_of(state, r) == c->id) ++replies;
    }
    item["replyCount"] = replies;
    all.push_back(std::move(item));
  }
  // The list is complete and sorted before it is paged; cutting it earlier would put pinned
  // comments on the wrong page.
  return ok(page_json(std::move(all), paging->first, paging->second));
}

Response comment_replies(const State& state, const Request& request, const Account& viewer,
                         const std::string& comment_id) {
  // Meant for the id of a top-level comment. For a reply whose parents exist the list is empty,
  // since thread_of gives the id at the head of the thread and not the reply's own.
  const CommentRecord* top = find_comment(state, comment_id);
  if (!top) return not_found("دیدگاه پیدا نشد.");
  auto paging = page_query(request);
  if (!paging) return paging.error();
  std::vector<json> all;
  // Oldest first: a thread reads as a conversation.
  for (const CommentRecord& r : state.activity.community.comments) {
    // The first condition leaves out the top comment itself, for which thread_of returns its own
    // id. No sort is needed: new comments are appended with the current time.
    if (!r.reply_to_id.empty() && thread_of(state, r) == top->id) {
      all.push_back(comment_json(state, r, viewer));
    }
  }
  return ok(page_json(std::move(all), paging->first, paging->second));
}

Response add_comment(State& state, const Request& request, const Account& account,
                     const std::string& product_id) {
  const Product* product = find_product(state.catalog, product_id);
  if (!product) return not_found("محصول پیدا نشد.");
  auto body = read_object_body(request);
  if (!body) return body.error();
  auto text = required_string(*body, "body");
  if (!text) return text.error();
  auto spoiler = required_bool(*body, "spoiler");
  if (!spoiler) return spoiler.error();
  // Both keys must be sent, though either may be null. A client that forgets one is told so, and
  // its omission is not read as "no rating" or "not a reply".
  for (const char* key : {"rating", "replyTo"}) {
    if (!body->contains(key))
      return validation_failed(key, "مقدار «" + std::string(key) + "» ارسال نشده است.");
  }
  // Blanks at the ends are dropped before the checks, so a text of blanks counts as empty and
  // padding does not count towards the limit.
  const std::string trimmed = trim_unicode(*text);
  if (trimmed.empty()) return validation_failed("body", "متن دیدگاه را بنویسید.");
  // Counts code points, not bytes: a Persian letter takes two bytes in UTF-8, so counting bytes
  // would halve the limit for such text.
  if (code_points(trimmed) > kMaxCommentLength) {
    return validation_failed("body", "دیدگاه بیش از حد طولانی است.");
  }
  CommentRecord c;
  const json& reply_to = (*body)["replyTo"];
  if (!reply_to.is_null()) {
    if (!reply_to.is_string())
      return validation_failed("replyTo", "دیدگاه پاسخ\u200cداده\u200cشده معتبر نیست.");
    const CommentRecord* parent = find_comment(state, reply_to.get<std::string>());
    // A parent under another product is refused like an unknown one, which keeps a thread within
    // one product.
    if (!parent || parent->product_id != product->id) return not_found("دیدگاه پیدا نشد.");
    // Copies the id, not the pointer: the insertion at the end may move the records.
    c.reply_to_id = parent->id;
  }
  const json& rating = (*body)["rating"];
  // Worked out even without a rating, because it is also stored as the buyer mark.
  const bool owner = find_ownership(state, account.id, product->id) != nullptr;
  // The order of checks decides which error is seen: the range first, then a rating on a reply,
  // then ownership (403), and last an earlier rating (409).
  if (!rating.is_null()) {
    auto stars = required_integer(*body, "rating", 1, 5);
    if (!stars) return stars.error();
    if (!c.reply_to_id.empty())
      return validation_failed("rating", "به پاسخ نمی\u200cتوان امتیاز داد.");
    if (!owner) {
      return api_error(403, codes::forbidden,
                       "فقط خریداران این فارسی\u200cساز می\u200cتوانند امتیاز بدهند.");
    }
    for (const CommentRecord& other : state.activity.community.comments) {
      // One rating per account and product. The scan looks at the comments that exist now, so
      // deleting the rated comment lets the account rate again. Comments without a rating do not
      // count.
      if (other.author_id == account.id && other.product_id == product->id && other.rating) {
        return api_error(409, "ALREADY_RATED",
                         "شما پیش\u200cتر به این فارسی\u200cساز امتیاز داده\u200cاید.");
      }
    }
    // The range check above keeps the value within 1 to 5, so narrowing it to int loses nothing.
    c.rating = static_cast<int>(*stars);
  }
  // The id is drawn after the last check, so refused requests do not use up numbers.
  c.id = next_id("cmt_", state.activity.community.next_id);
  c.product_id = product->id;
  c.author_id = account.id;
  c.author_name = account.display_name;
  // Fixed at the time of writing; later changes of ownership do not alter the mark.
  c.is_buyer = owner;
  c.spoiler = *spoiler;
  c.body = trimmed;
  c.created_at = iso_time(now_seconds(state));
  state.activity.community.comments.push_back(c);
  // Built from the stored record, so the reply shows what later listings will show, apart from
  // `replyCount`, which product_comments adds.
  return ok(comment_json(state, state.activity.community.comments.back(), account), 201);
}

Response delete_comment(State& state, const Request& request, const Account& account,
                        const std::string& id) {
  if (auto refused = refuse_body(request)) return *refused;
  auto& comments = state.activity.community.comments;
  auto it = std::find_if(comments.begin(), comments.end(),
                         [&](const CommentRecord& c) { return c.id == id; });
  if (it == comments.end()) return not_found("دیدگاه پیدا نشد.");
  // Seeded comments have an empty author id, so they match no account that has an id and cannot be
  // removed here.
  if (it->author_id != account.id) {
    return api_error(403, codes::forbidden,
                     "فقط نویسنده\u200cی دیدگاه می\u200cتواند آن را حذف کند.");
  }
  // Its replies go with it: a thread without its first comment reads as nonsense.
  std::vector<std::string> gone = {id};
  // The ids are collected before anything is erased: thread_of follows links through the same
  // vector, and erase_if moves its records while it runs.
  for (const CommentRecord& c : comments) {
    if (!c.reply_to_id.empty() && thread_of(state, c) == id) gone.push_back(c.id);
  }
  std::erase_if(comments, [&](const CommentRecord& c) {
    return std::find(gone.begin(), gone.end(), c.id) != gone.end();
  });
  return ok({{"id", id}, {"deleted", true}});
}

// ---- FAQs and favourites ----------------------------------------------------------------------

Response product_faqs(const State& state, const std::string& product_id) {
  const Product* product = find_product(state.catalog, product_id);
  if (!product) return not_found("محصول پیدا نشد.");
  json items = json::array();
  // Runs on across the matching guides, so that ids such as "pc-faq-0" and "pc-faq-1" stay
  // distinct within a reply.
  int position = 0;
  for (const InstallGuide& guide : state.catalog.install_guides) {
    if (guide.platform != product->category) continue;
    for (const Faq& faq : guide.faqs) {
      items.push_back({{"id", product->category + "-faq-" + std::to_string(position)},
                       {"scope", "platform"},
                       {"question", faq.question},
                       {"answerMd", faq.answer_md},
                       {"position", position},
                       {"updatedAt", guide.updated_at}});
      ++position;
    }
  }
  // Added for every product, so the list is not empty even without a guide for its platform. It
  // takes the next position: after two platform questions, 0 and 1, it gets 2. A product without
  // updates shows its release date here.
  items.push_back({{"id", product->id + "-faq-version"},
                   {"scope", "game"},
                   {"question", "این فارسی\u200cساز با کدام نسخه\u200cی «" + product->title +
                                    "» کار می\u200cکند؟"},
                   {"answerMd",
                    "با آخرین نسخه\u200cی بازی؛ لانچر پیش از نصب نسخه\u200cی بازی شما را "
                    "بررسی می\u200cکند و اگر نخورد، نصب نمی\u200cکند."},
                   {"position", position},
                   {"updatedAt", product->last_updated_at.empty() ? product->released_at
                                                                  : product->last_updated_at}});
  return ok({{"items", std::move(items)}});
}

Response favourites(const State& state, const Account& account) {
  json items = json::array();
  // Looks up with `find`, since the state is const here and indexing would need to insert. An
  // account without marks gets an empty list.
  auto it = state.activity.community.favorites.find(account.id);
  if (it != state.activity.community.favorites.end()) {
    // The marks are keyed by product id, so they are copied into a vector that can be ordered by
    // time.
    std::vector<std::pair<std::string, std::string>> marked(it->second.begin(), it->second.end());
    // Newest mark first.
    std::sort(marked.begin(), marked.end(),
              [](const auto& a, const auto& b) { return a.second > b.second; });
    for (const auto& [product_id, at] : marked) {
      const Product* p = find_product(state.catalog, product_id);
      // A mark whose product is not in the catalogue is passed over, and the rest of the list is
      // still sent.
      if (!p) continue;
      json entry = product_json(state.catalog, *p);
      entry["favoritedAt"] = at;
      items.push_back(std::move(entry));
    }
  }
  return ok({{"items", std::move(items)}});
}

Response set_favourite(State& state, const Request& request, const Account& account,
                       const std::string& product_id, bool favourite) {
  if (auto refused = refuse_body(request)) return *refused;
  if (!find_product(state.catalog, product_id)) return not_found("محصول پیدا نشد.");
  // Creates an empty entry for an account seen for the first time. The product has been checked by
  // then, so unknown ids do not get in.
  auto& marked = state.activity.community.favorites[account.id];
  if (favourite) {
    // `emplace` leaves an existing mark alone: marking a product again keeps its first time and so
    // its place in the list.
    marked.emplace(product_id, iso_time(now_seconds(state)));
  } else {
    // Erasing a mark that is not there does nothing, so repeating the request gives the same
    // answer.
    marked.erase(product_id);
  }
  return ok({{"productId", product_id}, {"favorited", favourite}});
}

}  // namespace

void seed_community(State& state) {
  CommunityState& community = state.activity.community;
  // Returns the new id so that later calls can pass it as `reply_to`. `author_id` stays empty,
  // which makes seeded comments nobody's own.
  const auto add = [&](const char* product, const char* author, bool admin, bool buyer, bool pinned,
                       bool spoiler, const char* body, std::optional<int> rating,
                       const std::string& reply_to, const char* at) {
    CommentRecord c;
    // Draws from the same counter as add_comment, so ids made later do not clash with the seeded
    // ones.
    c.id = next_id("cmt_", community.next_id);
    c.product_id = product;
    c.author_name = author;
    c.is_admin = admin;
    c.is_buyer = buyer;
    c.pinned = pinned;
    c.spoiler = spoiler;
    c.body = body;
    c.rating = rating;
    c.reply_to_id = reply_to;
    c.created_at = at;
    community.comments.push_back(c);
    return c.id;
  };
  add("demo-game", "تیم ماولت", true, false, true, false,
      "نسخه\u200cی ۱.۴ فارسی\u200cساز منتشر شد؛ فونت منوها بازطراحی شده است. نظرتان را بنویسید.",
      std::nullopt, "", "2025-05-10T09:00:00Z");
  // The id is kept because the next two comments answer this one.
  const std::string first = add("demo-game", "سارا", false, true, false, false,
                                "ترجمه\u200cی دیالوگ\u200cها خیلی روان است، دستتان درد نکند.", 5,
                                "", "2025-05-12T18:20:00Z");
  add("demo-game", "تیم ماولت", true, false, false, false, "ممنون از لطفتان!", std::nullopt, first,
      "2025-05-12T20:00:00Z");
  add("demo-game", "مهدی", false, false, false, false,
      "من هم موافقم؛ فقط زیرنویس\u200cها کمی سریع است.", std::nullopt, first,
      "2025-05-13T07:45:00Z");
  // The one seeded spoiler, also a second rating for demo-game beside the five stars above.
  add("demo-game", "نگار", false, true, false, true,
      "پایان فصل سوم را که دیدم باورم نمی\u200cشد شخصیت اصلی خودش دشمن باشد!", 4, "",
      "2025-05-20T22:10:00Z");
  add("misty-city", "امیر", false, true, false, false,
      "برای یک بازی رایگان ترجمه\u200cی کاملی است.", 4, "", "2025-03-02T12:00:00Z");

  const Account* demo = find_account_by_email(state.auth, kDemoEmail);
  // Without the demo account there is no id to store the marks under, and they are left out.
  if (demo) {
    // Replaces what the account had marked. By these times epic-of-pars comes before star-fleet in
    // the list.
    community.favorites[demo->id] = {{"star-fleet", "2025-05-30T10:00:00Z"},
                                     {"epic-of-pars", "2025-06-02T16:30:00Z"}};
  }
}

void add_community_routes(Router& router, State& state) {
  // Wraps a handler so that it runs with the signed-in account. The handlers hold `state` by
  // reference, so it must outlive the router.
  const auto own = [&state](auto handler) { return signed_in(state, handler); };
  // The name in braces and the key passed to `p.at` must be the same, here and in the routes
  // below.
  add_route(router, "GET", "/api/v1/catalog/{productId}/comments",
            own([&state](const Request& r, const Params& p, const Account& a) {
              return product_comments(state, r, a, p.at("productId"));
            }));
  add_route(router, "POST", "/api/v1/catalog/{productId}/comments",
            own([&state](const Request& r, const Params& p, const Account& a) {
              return add_comment(state, r, a, p.at("productId"));
            }));
  add_route(router, "GET", "/api/v1/comments/{commentId}/replies",
            own([&state](const Request& r, const Params& p, const Account& a) {
              return comment_replies(state, r, a, p.at("commentId"));
            }));
  add_route(router, "DELETE", "/api/v1/comments/{commentId}",
            own([&state](const Request& r, const Params& p, const Account& a) {
              return delete_comment(state, r, a, p.at("commentId"));
            }));
  add_route(router, "GET", "/api/v1/catalog/{productId}/faqs",
            own([&state](const Request&, const Params& p, const Account&) {
              return product_faqs(state, p.at("productId"));
            }));
  add_route(router, "GET", "/api/v1/favorites",
            own([&state](const Request&, const Params&, const Account& a) {
              return favourites(state, a);
            }));
  // PUT and DELETE share one handler and differ in the last argument alone: true sets the mark,
  // false removes it.
  add_route(router, "PUT", "/api/v1/favorites/{productId}",
            own([&state](const Request& r, const Params& p, const Account& a) {
              return set_favourite(state, r, a, p.at("productId"), true);
            }));
  add_route(router, "DELETE", "/api/v1/favorites/{productId}",
            own([&state](const Request& r, const Params& p, const Account& a) {
              return set_favourite(state, r, a, p.at("productId"), false);
            }));
}

}  // namespace mavlet::sandbox
