#include "community.hpp"

#include <algorithm>
#include <random>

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
  for (const CommentRecord& c : state.activity.community.comments) {
    if (c.id == id) return &c;
  }
  return nullptr;
}

json comment_json(const State& state, const CommentRecord& c, const Account& viewer) {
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
  const CommentRecord* at = &c;
  while (!at->reply_to_id.empty()) {
    const CommentRecord* parent = find_comment(state, at->reply_to_id);
    if (!parent) break;
    at = parent;
  }
  return at->id;
}

Result<std::pair<long long, long long>, Response> page_query(const Request& request) {
  auto page = query_integer(request, "page", 1, 1000000, std::nullopt);
  if (!page) return fail(std::move(page).error());
  auto size = query_integer(request, "pageSize", 1, kMaxCommentPageSize, std::nullopt);
  if (!size) return fail(std::move(size).error());
  return std::pair{*page, *size};
}

json page_json(std::vector<json> all, long long page, long long size) {
  json items = json::array();
  const std::size_t begin = static_cast<std::size_t>((page - 1) * size);
  for (std::size_t i = begin; i < all.size() && i < begin + static_cast<std::size_t>(size); ++i) {
    items.push_back(std::move(all[i]));
  }
  return {{"items", std::move(items)}, {"page", page}, {"pageSize", size}, {"total", all.size()}};
}

Response product_comments(const State& state, const Request& request, const Account& viewer,
                          const std::string& product_id) {
  if (!find_product(state.catalog, product_id)) return not_found("محصول پیدا نشد.");
  auto paging = page_query(request);
  if (!paging) return paging.error();
  std::vector<const CommentRecord*> tops;
  for (const CommentRecord& c : state.activity.community.comments) {
    if (c.product_id == product_id && c.reply_to_id.empty()) tops.push_back(&c);
  }
  // Pinned first, then newest first.
  std::stable_sort(tops.begin(), tops.end(), [](const CommentRecord* a, const CommentRecord* b) {
    if (a->pinned != b->pinned) return a->pinned;
    return a->created_at > b->created_at;
  });
  std::vector<json> all;
  for (const CommentRecord* c : tops) {
    json item = comment_json(state, *c, viewer);
    long long replies = 0;
    for (const CommentRecord& r : state.activity.community.comments) {
      if (!r.reply_to_id.empty() && thread_of(state, r) == c->id) ++replies;
    }
    item["replyCount"] = replies;
    all.push_back(std::move(item));
  }
  return ok(page_json(std::move(all), paging->first, paging->second));
}

Response comment_replies(const State& state, const Request& request, const Account& viewer,
                         const std::string& comment_id) {
  const CommentRecord* top = find_comment(state, comment_id);
  if (!top) return not_found("دیدگاه پیدا نشد.");
  auto paging = page_query(request);
  if (!paging) return paging.error();
  std::vector<json> all;
  // Oldest first: a thread reads as a conversation.
  for (const CommentRecord& r : state.activity.community.comments) {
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
  for (const char* key : {"rating", "replyTo"}) {
    if (!body->contains(key))
      return validation_failed(key, "مقدار «" + std::string(key) + "» ارسال نشده است.");
  }
  const std::string trimmed = trim_unicode(*text);
  if (trimmed.empty()) return validation_failed("body", "متن دیدگاه را بنویسید.");
  if (code_points(trimmed) > kMaxCommentLength) {
    return validation_failed("body", "دیدگاه بیش از حد طولانی است.");
  }
  CommentRecord c;
  const json& reply_to = (*body)["replyTo"];
  if (!reply_to.is_null()) {
    if (!reply_to.is_string())
      return validation_failed("replyTo", "دیدگاه پاسخ\u200cداده\u200cشده معتبر نیست.");
    const CommentRecord* parent = find_comment(state, reply_to.get<std::string>());
    if (!parent || parent->product_id != product->id) return not_found("دیدگاه پیدا نشد.");
    c.reply_to_id = parent->id;
  }
  const json& rating = (*body)["rating"];
  const bool owner = find_ownership(state, account.id, product->id) != nullptr;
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
      if (other.author_id == account.id && other.product_id == product->id && other.rating) {
        return api_error(409, "ALREADY_RATED",
                         "شما پیش\u200cتر به این فارسی\u200cساز امتیاز داده\u200cاید.");
      }
    }
    c.rating = static_cast<int>(*stars);
  }
  c.id = next_id("cmt_", state.activity.community.next_id);
  c.product_id = product->id;
  c.author_id = account.id;
  c.author_name = account.display_name;
  c.is_buyer = owner;
  c.spoiler = *spoiler;
  c.body = trimmed;
  c.created_at = iso_time(now_seconds(state));
  state.activity.community.comments.push_back(c);
  return ok(comment_json(state, state.activity.community.comments.back(), account), 201);
}

Response delete_comment(State& state, const Request& request, const Account& account,
                        const std::string& id) {
  if (auto refused = refuse_body(request)) return *refused;
  auto& comments = state.activity.community.comments;
  auto it = std::find_if(comments.begin(), comments.end(),
                         [&](const CommentRecord& c) { return c.id == id; });
  if (it == comments.end()) return not_found("دیدگاه پیدا نشد.");
  if (it->author_id != account.id) {
    return api_error(403, codes::forbidden,
                     "فقط نویسنده\u200cی دیدگاه می\u200cتواند آن را حذف کند.");
  }
  // Its replies go with it: a thread without its first comment reads as nonsense.
  std::vector<std::string> gone = {id};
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
  auto it = state.activity.community.favorites.find(account.id);
  if (it != state.activity.community.favorites.end()) {
    std::vector<std::pair<std::string, std::string>> marked(it->second.begin(), it->second.end());
    // Newest mark first.
    std::sort(marked.begin(), marked.end(),
              [](const auto& a, const auto& b) { return a.second > b.second; });
    for (const auto& [product_id, at] : marked) {
      const Product* p = find_product(state.catalog, product_id);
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
  auto& marked = state.activity.community.favorites[account.id];
  if (favourite) {
    marked.emplace(product_id, iso_time(now_seconds(state)));
  } else {
    marked.erase(product_id);
  }
  return ok({{"productId", product_id}, {"favorited", favourite}});
}

// ---- Polls ------------------------------------------------------------------------------------

struct PollTitle {
  const char* id;
  const char* name;
  const char* summary;
  int year;
  std::vector<std::string> platforms;
  int base_votes;  // votes of the demo community
};

// Test data of the local service only.
const std::vector<PollTitle>& poll_titles() {
  static const std::vector<PollTitle> titles = {
      {"pt-lantern",
       "Lantern of the North",
       "ماجراجویی در سرزمین\u200cهای یخ\u200cزده.",
       2023,
       {"pc"},
       412},
      {"pt-iron-sky",
       "Iron Sky Tactics",
       "استراتژی نوبتی با داستانی بلند.",
       2022,
       {"pc", "console"},
       280},
      {"pt-silk-road",
       "Silk Road Merchants",
       "تجارت و سفر در جاده\u200cی ابریشم.",
       2024,
       {"pc"},
       351},
      {"pt-deep-echo", "Deep Echo", "وحشت زیر آب.", 2021, {"pc", "console"}, 197},
      {"pt-pocket-kingdom", "Pocket Kingdom", "شهرسازی کوچک برای موبایل.", 2024, {"android"}, 98},
      {"pt-starlit", "Starlit Detective", "معماهای کارآگاهی در شهری نئونی.", 2020, {"pc"}, 233},
      {"pt-ember",
       "Ember Chronicles",
       "نقش\u200cآفرینی با انتخاب\u200cهای اخلاقی.",
       2023,
       {"pc", "console"},
       505},
      {"pt-quiet-valley", "Quiet Valley", "مزرعه\u200cداری آرام.", 2019, {"pc", "android"}, 144},
  };
  return titles;
}

constexpr const char* kOpenRound = "round-1404-summer";

struct RoundInfo {
  const char* id;
  const char* title;
  const char* description;
  const char* status;
  const char* opened_at;
  const char* closes_at;
  const char* closed_at;
  const char* created_at;
};

const RoundInfo kRounds[] = {
    {kOpenRound, "رأی\u200cگیری تابستان ۱۴۰۴",
     "بازی\u200cای را که می\u200cخواهید فارسی\u200cساز بعدی ما باشد انتخاب کنید.", "open",
     "2025-06-01T00:00:00Z", "2025-08-31T20:30:00Z", nullptr, "2025-05-25T10:00:00Z"},
    {"round-1403-winter", "رأی\u200cگیری زمستان ۱۴۰۳", "برنده: Ember Chronicles", "closed",
     "2024-12-21T00:00:00Z", nullptr, "2025-03-19T20:30:00Z", "2024-12-15T10:00:00Z"},
};

long long title_votes(const State& state, const PollTitle& title) {
  long long votes = title.base_votes;
  for (const auto& [account, voted] : state.activity.community.votes)
    votes += voted.count(title.id);
  return votes;
}

json round_json(const State& state, const RoundInfo& round) {
  long long votes = 0, voters = 0;
  for (const PollTitle& t : poll_titles()) votes += t.base_votes;
  voters = 1200;
  if (std::string(round.status) == "open") {
    for (const auto& [account, voted] : state.activity.community.votes) {
      votes += static_cast<long long>(voted.size());
      voters += voted.empty() ? 0 : 1;
    }
  }
  json item = {{"id", round.id},
               {"title", round.title},
               {"description", round.description},
               {"status", round.status},
               {"entryCount", poll_titles().size()},
               {"voteCount", votes},
               {"voterCount", voters},
               {"createdAt", round.created_at}};
  if (round.opened_at) item["openedAt"] = round.opened_at;
  if (round.closes_at) item["closesAt"] = round.closes_at;
  if (round.closed_at) item["closedAt"] = round.closed_at;
  return item;
}

json ballot_json(const State& state, const Account& account, bool round_open) {
  long long bought = 0;
  auto owned = state.library.owned.find(account.id);
  if (owned != state.library.owned.end()) {
    for (const Ownership& o : owned->second) {
      const Product* p = find_product(state.catalog, o.product_id);
      if (p && p->price > 0) ++bought;
    }
  }
  const long long votes = kPollBaseVotes + bought;
  auto voted = state.activity.community.votes.find(account.id);
  const long long used = voted == state.activity.community.votes.end()
                             ? 0
                             : static_cast<long long>(voted->second.size());
  const bool eligible = account.email_verified;
  return {{"eligible", eligible},
          {"purchasedCount", bought},
          {"votes", votes},
          {"used", used},
          {"remaining", std::max(0LL, votes - used)},
          {"base", kPollBaseVotes},
          {"step", 1},
          {"canVote", eligible && round_open && used < votes}};
}

json title_json(const State& state, const Account& account, const PollTitle& t) {
  auto voted = state.activity.community.votes.find(account.id);
  const bool mine = voted != state.activity.community.votes.end() && voted->second.count(t.id);
  json item = {{"id", t.id},
               {"name", t.name},
               {"summary", t.summary},
               {"releaseYear", t.year},
               {"platforms", t.platforms},
               {"cover", nullptr},
               {"active", true},
               {"votedByMe", mine}};
  if (mine) item["votedAt"] = voted->second.at(t.id);
  return item;
}

Response poll_page(const State& state, const Request& request, const Account& account) {
  std::map<std::string, std::string> q;
  for (const char* key : {"roundId", "q", "mine", "top", "sort", "seed"}) {
    auto value = query_text(request, key);
    if (!value) return value.error();
    q[key] = *value;
  }
  for (const char* flag : {"mine", "top"}) {
    if (q[flag] != "" && q[flag] != "1")
      return validation_failed(flag, "مقدار «" + std::string(flag) + "» معتبر نیست.");
  }
  const std::string sort = q["sort"].empty() ? "random" : q["sort"];
  if (sort != "random" && sort != "name" && sort != "year") {
    return validation_failed("sort", "ترتیب درخواست\u200cشده معتبر نیست.");
  }
  auto page = query_integer(request, "page", 1, 1000000, 1);
  if (!page) return page.error();
  auto page_size = query_integer(request, "pageSize", 1, 48, 24);
  if (!page_size) return page_size.error();
  const RoundInfo* round = nullptr;
  for (const RoundInfo& r : kRounds) {
    if ((q["roundId"].empty() && std::string(r.status) == "open") || q["roundId"] == r.id)
      round = &r;
  }
  if (!round) return not_found("دور رأی\u200cگیری پیدا نشد.");
  const bool open = std::string(round->status) == "open";

  std::vector<const PollTitle*> titles;
  const std::string needle = fold_text(q["q"]);
  auto voted = state.activity.community.votes.find(account.id);
  for (const PollTitle& t : poll_titles()) {
    if (!needle.empty() && fold_text(t.name).find(needle) == std::string::npos &&
        fold_text(t.summary).find(needle) == std::string::npos) {
      continue;
    }
    const bool mine = voted != state.activity.community.votes.end() && voted->second.count(t.id);
    if (q["mine"] == "1" && !mine) continue;
    titles.push_back(&t);
  }
  const long long top_size = 50;
  if (q["top"] == "1") {
    std::stable_sort(titles.begin(), titles.end(), [&](const PollTitle* a, const PollTitle* b) {
      return title_votes(state, *a) > title_votes(state, *b);
    });
    if (static_cast<long long>(titles.size()) > top_size) titles.resize(top_size);
  } else if (sort == "name") {
    std::stable_sort(titles.begin(), titles.end(), [](const PollTitle* a, const PollTitle* b) {
      return std::string(a->name) < b->name;
    });
  } else if (sort == "year") {
    std::stable_sort(titles.begin(), titles.end(),
                     [](const PollTitle* a, const PollTitle* b) { return a->year > b->year; });
  } else {
    // The same seed gives the same order, so the pages of one visit fit together.
    std::seed_seq seed(q["seed"].begin(), q["seed"].end());
    std::mt19937 shuffle(seed);
    std::shuffle(titles.begin(), titles.end(), shuffle);
  }
  std::vector<json> all;
  for (const PollTitle* t : titles) all.push_back(title_json(state, account, *t));
  json data = page_json(std::move(all), *page, *page_size);
  json my_votes = json::array();
  if (open && voted != state.activity.community.votes.end()) {
    for (const auto& [id, at] : voted->second) my_votes.push_back(id);
  }
  data["round"] = round_json(state, *round);
  data["ballot"] = ballot_json(state, account, open);
  data["myVotes"] = std::move(my_votes);
  data["topSize"] = top_size;
  data["sort"] = sort;
  if (!q["seed"].empty()) data["seed"] = q["seed"];
  return ok(std::move(data));
}

const PollTitle* find_title(const std::string& id) {
  for (const PollTitle& t : poll_titles()) {
    if (id == t.id) return &t;
  }
  return nullptr;
}

Response vote(State& state, const Account& account, const std::string& title_id, bool cast) {
  const PollTitle* title = find_title(title_id);
  if (!title) return not_found("این بازی در رأی\u200cگیری نیست.");
  json ballot = ballot_json(state, account, true);
  if (!ballot["eligible"].get<bool>()) {
    return api_error(403, "POLL_NOT_ELIGIBLE", "برای رأی دادن ابتدا ایمیل خود را تأیید کنید.");
  }
  auto& mine = state.activity.community.votes[account.id];
  if (cast && !mine.count(title->id)) {
    if (!ballot["canVote"].get<bool>()) {
      return api_error(409, "POLL_VOTES_SPENT",
                       "همه\u200cی رأی\u200cهای این دور را داده\u200cاید.");
    }
    mine[title->id] = iso_time(now_seconds(state));
  } else if (!cast) {
    mine.erase(title->id);
  }
  return ok({{"item", title_json(state, account, *title)},
             {"titleId", title->id},
             {"voted", cast},
             {"ballot", ballot_json(state, account, true)}});
}

}  // namespace

void seed_community(State& state) {
  CommunityState& community = state.activity.community;
  const auto add = [&](const char* product, const char* author, bool admin, bool buyer, bool pinned,
                       bool spoiler, const char* body, std::optional<int> rating,
                       const std::string& reply_to, const char* at) {
    CommentRecord c;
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
  const std::string first = add("demo-game", "سارا", false, true, false, false,
                                "ترجمه\u200cی دیالوگ\u200cها خیلی روان است، دستتان درد نکند.", 5,
                                "", "2025-05-12T18:20:00Z");
  add("demo-game", "تیم ماولت", true, false, false, false, "ممنون از لطفتان!", std::nullopt, first,
      "2025-05-12T20:00:00Z");
  add("demo-game", "مهدی", false, false, false, false,
      "من هم موافقم؛ فقط زیرنویس\u200cها کمی سریع است.", std::nullopt, first,
      "2025-05-13T07:45:00Z");
  add("demo-game", "نگار", false, true, false, true,
      "پایان فصل سوم را که دیدم باورم نمی\u200cشد شخصیت اصلی خودش دشمن باشد!", 4, "",
      "2025-05-20T22:10:00Z");
  add("misty-city", "امیر", false, true, false, false,
      "برای یک بازی رایگان ترجمه\u200cی کاملی است.", 4, "", "2025-03-02T12:00:00Z");

  const Account* demo = find_account_by_email(state.auth, kDemoEmail);
  if (demo) {
    community.favorites[demo->id] = {{"star-fleet", "2025-05-30T10:00:00Z"},
                                     {"epic-of-pars", "2025-06-02T16:30:00Z"}};
    community.votes[demo->id] = {{"pt-ember", "2025-06-03T19:00:00Z"}};
  }
}

void add_community_routes(Router& router, State& state) {
  const auto own = [&state](auto handler) { return signed_in(state, handler); };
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
  add_route(router, "PUT", "/api/v1/favorites/{productId}",
            own([&state](const Request& r, const Params& p, const Account& a) {
              return set_favourite(state, r, a, p.at("productId"), true);
            }));
  add_route(router, "DELETE", "/api/v1/favorites/{productId}",
            own([&state](const Request& r, const Params& p, const Account& a) {
              return set_favourite(state, r, a, p.at("productId"), false);
            }));
  add_route(router, "GET", "/api/v1/poll",
            own([&state](const Request& r, const Params&, const Account& a) {
              return poll_page(state, r, a);
            }));
  add_route(router, "GET", "/api/v1/poll/rounds",
            own([&state](const Request&, const Params&, const Account&) {
              json items = json::array();
              for (const RoundInfo& round : kRounds) items.push_back(round_json(state, round));
              return ok({{"items", std::move(items)}});
            }));
  add_route(router, "POST", "/api/v1/poll/votes",
            own([&state](const Request& r, const Params&, const Account& a) -> Response {
              auto body = read_object_body(r);
              if (!body) return body.error();
              auto title = required_string(*body, "titleId");
              if (!title) return title.error();
              return vote(state, a, *title, true);
            }));
  add_route(router, "DELETE", "/api/v1/poll/votes/{titleId}",
            own([&state](const Request& r, const Params& p, const Account& a) -> Response {
              if (auto refused = refuse_body(r)) return *refused;
              return vote(state, a, p.at("titleId"), false);
            }));
}

}  // namespace mavlet::sandbox
