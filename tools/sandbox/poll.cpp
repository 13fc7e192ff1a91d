/*
 * Answers the poll requests from a fixed list of titles and two fixed rounds; what varies is the
 * votes and the dates of the open round in state.activity.poll. A page request validates its
 * query, picks the round, collects the user's choices in it, then filters, orders and cuts the
 * titles and adds the round and the ballot. Casting and retracting share one function that changes
 * the votes of the open round and returns the new ballot. seed_poll has to run after the accounts
 * exist, or the demo account starts without its vote.
 */
#include "poll.hpp"

#include <algorithm>
#include <cctype>
#include <optional>
#include <random>

#include "activity.hpp"
#include "auth.hpp"
#include "catalog.hpp"
#include "json_body.hpp"
#include "library.hpp"
#include "media.hpp"
#include "reply.hpp"

namespace mavlet::sandbox {
namespace {

using nlohmann::json;

// One entry of the fixed list. Votes cast by users are not added here but kept in the state by
// account and title id.
struct PollTitle {
  std::string id;
  std::string name;
  std::string summary;
  int year = 0;
  std::vector<std::string> platforms;
  int base_votes = 0;  // votes of the demo community
  // Decides whether title_json adds an igdbUrl at all.
  bool on_igdb = false;
  // Empty in the literals below and filled in afterwards; a title left empty is sent with a null
  // cover.
  std::optional<Picture> cover;
};

// Turns runs of other characters into one hyphen and drops them at the start: "Iron Sky Tactics"
// becomes "iron-sky-tactics". Used for the ids of composed titles and for the IGDB links.
std::string slug(const std::string& name) {
  std::string out;
  for (char c : name) {
    // The cast matters: a plain char may be negative for bytes outside ASCII, and passing that to
    // isalnum is undefined.
    if (std::isalnum(static_cast<unsigned char>(c))) {
      out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    } else if (!out.empty() && out.back() != '-') {
      out.push_back('-');
    }
  }
  return out;
}

// Test data of the local service only: eight titles written by hand, the rest composed, so that
// a round fills more pages than one and some titles lack a cover or an IGDB page.
const std::vector<PollTitle>& poll_titles() {
  // Built once, on first use, and const from then on, so pointers to its elements stay valid until
  // the program ends.
  static const std::vector<PollTitle> titles = [] {
    // The ids written here are used elsewhere: closed_choices names pt-ember and pt-starlit, and
    // seed_poll names pt-ember. Renaming one means changing those too.
    std::vector<PollTitle> all = {
        {"pt-lantern",
         "Lantern of the North",
         "ماجراجویی در سرزمین\u200cهای یخ\u200cزده.",
         2023,
         {"pc"},
         412,
         true,
         std::nullopt},
        {"pt-iron-sky",
         "Iron Sky Tactics",
         "استراتژی نوبتی با داستانی بلند.",
         2022,
         {"pc", "console"},
         280,
         true,
         std::nullopt},
        {"pt-silk-road",
         "Silk Road Merchants",
         "تجارت و سفر در جاده\u200cی ابریشم.",
         2024,
         {"pc"},
         351,
         true,
         std::nullopt},
        {"pt-deep-echo",
         "Deep Echo",
         "وحشت زیر آب.",
         2021,
         {"pc", "console"},
         197,
         true,
         std::nullopt},
        {"pt-pocket-kingdom",
         "Pocket Kingdom",
         "شهرسازی کوچک برای موبایل.",
         2024,
         {"android"},
         98,
         true,
         std::nullopt},
        {"pt-starlit",
         "Starlit Detective",
         "معماهای کارآگاهی در شهری نئونی.",
         2020,
         {"pc"},
         233,
         true,
         std::nullopt},
        {"pt-ember",
         "Ember Chronicles",
         "نقش\u200cآفرینی با انتخاب\u200cهای اخلاقی.",
         2023,
         {"pc", "console"},
         505,
         true,
         std::nullopt},
        {"pt-quiet-valley",
         "Quiet Valley",
         "مزرعه\u200cداری آرام.",
         2019,
         {"pc", "android"},
         144,
         true,
         std::nullopt},
    };
    const char* adjectives[] = {"Crimson", "Silent", "Hollow",  "Golden",  "Frozen",
                                "Wild",    "Broken", "Hidden",  "Distant", "Velvet",
                                "Ashen",   "Amber",  "Restless"};
    const char* nouns[] = {"Harbor", "Crown",   "Frontier", "Orchard", "Citadel",
                           "Tides",  "Horizon", "Engine",   "Meadow",  "Requiem"};
    const char* summaries[] = {
        "ماجراجویی داستانی در جهانی باز.",
        "مبارزه\u200cی تاکتیکی گروهی.",
        "معمایی آرام با روایتی شاعرانه.",
        "بقا در سرزمینی بی\u200cرحم.",
        "مسابقه\u200cای پرشتاب در شهرهای شبانه.",
        "شبیه\u200cسازی مدیریت و ساخت.",
        "نقش\u200cآفرینی با نبردهای نوبتی.",
        "سکوبازی دوبعدی با دستی پر از راز.",
        "وحشتی روان\u200cشناختی در خانه\u200cای قدیمی.",
        "نبردهای فضایی میان ستارگان.",
    };
    const std::vector<std::vector<std::string>> platforms = {
        {"pc"}, {"pc", "console"}, {"android"}, {"pc", "android"}};
    // 13 and 10 share no factor: the pairs stay distinct for far more titles than are needed.
    for (int i = 0; static_cast<int>(all.size()) < kPollTitleCount; ++i) {
      const std::string name = std::string(adjectives[i % 13]) + " " + nouns[i % 10];
      // For i = 13 this gives "Crimson Orchard" with id pt-crimson-orchard, year 2012 + 65 % 14 =
      // 2021, votes 20 + 481 % 300 = 201, platforms pc and console, and no IGDB page because 13 %
      // 3 is 1. Nothing is random, so each start yields the same titles.
      all.push_back({"pt-" + slug(name), name, summaries[i % 10], 2012 + (i * 5) % 14,
                     platforms[i % 4], 20 + (i * 37) % 300, i % 3 == 0, std::nullopt});
    }
    const char* palette[] = {"#7c3aed", "#0ea5e9", "#f97316", "#10b981",
                             "#e11d48", "#eab308", "#6366f1", "#14b8a6"};
    for (std::size_t k = 0; k < all.size(); ++k) {
      // Skips indexes 6, 13, 20 and so on up to 55, which is 8 of the 60 titles.
      if (k % 7 == 6) continue;  // a title without a cover keeps its colour placeholder
      all[k].cover = make_picture("poll-" + all[k].id, 600, 900, palette[k % 8],
                                  "جلد " + all[k].name, all[k].name);
    }
    return all;
  }();
  return titles;
}

// Returns a pointer into the static list, or null for an unknown id. The caller does not own it.
const PollTitle* find_title(const std::string& id) {
  for (const PollTitle& t : poll_titles()) {
    if (id == t.id) return &t;
  }
  return nullptr;
}

// The closed round has fixed dates, while those of the open round are computed from the state.
constexpr const char* kClosedCreatedAt = "2024-12-15T10:00:00Z";
constexpr const char* kClosedOpenedAt = "2024-12-21T00:00:00Z";
constexpr const char* kClosedAt = "2025-03-19T20:30:00Z";

// The open flag selects the source of a round's data: the votes in the state when it is set, fixed
// choices and dates when it is not.
struct RoundInfo {
  const char* id;
  const char* title;
  const char* description;
  bool open;
};

// The open round first: the rounds list names the current round before the past ones.
const RoundInfo kRounds[] = {
    {"round-1404-summer", "رأی\u200cگیری تابستان ۱۴۰۴",
     "بازی\u200cای را که می\u200cخواهید فارسی\u200cساز بعدی ما باشد انتخاب کنید.", true},
    {"round-1403-winter", "رأی\u200cگیری زمستان ۱۴۰۳", "برنده: Ember Chronicles", false},
};

// What the demo account chose in the closed round; that round takes no more choices.
std::vector<std::string> closed_choices(const Account& account) {
  // Both ids must exist in poll_titles. An id without a title would still count as used and appear
  // in myVotes, but no item would be listed for it.
  if (account.email == kDemoEmail) return {"pt-ember", "pt-starlit"};
  return {};
}

// The titles `account` chose in `round`, with when.
std::map<std::string, std::string> choices(const State& state, const Account& account,
                                           const RoundInfo& round) {
  if (!round.open) {
    std::map<std::string, std::string> fixed;
    // No separate times are kept for these choices, so each one carries the closing time of the
    // round.
    for (const std::string& id : closed_choices(account)) fixed[id] = kClosedAt;
    return fixed;
  }
  // Looks the account up without creating an entry, so reading a page leaves the state unchanged.
  // An account that never voted gets an empty map.
  auto it = state.activity.poll.votes.find(account.id);
  return it == state.activity.poll.votes.end() ? std::map<std::string, std::string>{} : it->second;
}

// Used to rank the top list; title_json does not send the number. For a closed round the base
// votes alone count.
long long title_votes(const State& state, const PollTitle& title, bool open) {
  long long votes = title.base_votes;
  if (!open) return votes;
  // The inner map is keyed by title id, so an account adds 0 or 1 to a title.
  for (const auto& [account, voted] : state.activity.poll.votes) votes += voted.count(title.id);
  return votes;
}

json round_json(const State& state, const RoundInfo& round) {
  long long votes = 0;
  // Starting number of voters for both rounds; accounts with a vote in the state are added for the
  // open one.
  long long voters = 1200;
  for (const PollTitle& t : poll_titles()) votes += t.base_votes;
  if (round.open) {
    for (const auto& [account, voted] : state.activity.poll.votes) {
      votes += static_cast<long long>(voted.size());
      // An entry can be empty: vote() creates one as soon as an account tries, and taking back the
      // last choice leaves it in place. Such an account is no voter.
      voters += voted.empty() ? 0 : 1;
    }
  }
  json item = {{"id", round.id},
               {"title", round.title},
               {"description", round.description},
               {"status", round.open ? "open" : "closed"},
               {"entryCount", poll_titles().size()},
               {"voteCount", votes},
               {"voterCount", voters}};
  // The two kinds of round use different keys: closesAt for a time still ahead, closedAt for one
  // that has passed.
  if (round.open) {
    const long long opened = state.activity.poll.opened_at;
    item["createdAt"] = iso_time(opened - 24 * 3600);
    item["openedAt"] = iso_time(opened);
    item["closesAt"] = iso_time(state.activity.poll.closes_at);
  } else {
    item["createdAt"] = kClosedCreatedAt;
    item["openedAt"] = kClosedOpenedAt;
    item["closedAt"] = kClosedAt;
  }
  return item;
}

long long paid_products(const State& state, const Account& account) {
  long long bought = 0;
  auto owned = state.library.owned.find(account.id);
  if (owned == state.library.owned.end()) return 0;
  for (const Ownership& o : owned->second) {
    const Product* p = find_product(state.catalog, o.product_id);
    // Free products do not count, and neither does an owned product that the catalogue does not
    // have.
    if (p && p->price > 0) ++bought;
  }
  return bought;
}

// The caller passes the number of used choices because it depends on the round: the votes in the
// state for the open one, the fixed choices for the closed one.
json ballot_json(const State& state, const Account& account, bool round_open, long long used) {
  const long long bought = paid_products(state, account);
  const bool eligible = bought > 0;
  // Four paid products give 2 + 1 * 3 = 5 choices. Zero needs its own case, as the formula would
  // give 2 - 1 = 1 to someone who bought nothing.
  const long long votes = eligible ? kPollBaseVotes + kPollVoteStep * (bought - 1) : 0;
  return {{"eligible", eligible},
          {"purchasedCount", bought},
          {"votes", votes},
          {"used", used},
          {"remaining", std::max(0LL, votes - used)},
          {"base", kPollBaseVotes},
          {"step", kPollVoteStep},
          // Whether this user may choose in this round at all; spent choices can still be
          // taken back, so it does not depend on what is left.
          {"canVote", eligible && round_open}};
}

json title_json(const PollTitle& t, const std::map<std::string, std::string>& mine) {
  // One lookup serves both votedByMe and votedAt; the latter is left out when the user has not
  // chosen the title.
  auto voted = mine.find(t.id);
  json item = {{"id", t.id},
               {"name", t.name},
               {"summary", t.summary},
               {"releaseYear", t.year},
               {"platforms", t.platforms},
               {"cover", t.cover ? image_json(*t.cover) : json(nullptr)},
               {"active", true},
               {"votedByMe", voted != mine.end()}};
  if (t.on_igdb) item["igdbUrl"] = "https://www.igdb.com/games/" + slug(t.name);
  if (voted != mine.end()) item["votedAt"] = voted->second;
  return item;
}

Response poll_page(const State& state, const Request& request, const Account& account) {
  std::map<std::string, std::string> q;
  for (const char* key : {"roundId", "q", "mine", "top", "sort", "seed"}) {
    auto value = query_text(request, key);
    if (!value) return value.error();
    q[key] = *value;
  }
  // A flag is either empty or "1". Anything else, "0" included, is refused instead of being read
  // as off.
  for (const char* flag : {"mine", "top"}) {
    if (q[flag] != "" && q[flag] != "1")
      return validation_failed(flag, "مقدار «" + std::string(flag) + "» معتبر نیست.");
  }
  // Checked even when top is set and the order goes unused, because the answer names it either
  // way.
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
    // An empty roundId stands for the open round. An unknown id matches nothing and leaves the
    // pointer null.
    if ((q["roundId"].empty() && r.open) || q["roundId"] == r.id) round = &r;
  }
  if (!round) return not_found("دور رأی\u200cگیری پیدا نشد.");

  const std::map<std::string, std::string> mine = choices(state, account, *round);
  std::vector<const PollTitle*> titles;
  // The query and the texts go through the same folding, so they are compared in one form. A query
  // that folds to nothing filters nothing.
  const std::string needle = fold_text(q["q"]);
  for (const PollTitle& t : poll_titles()) {
    if (!needle.empty() && fold_text(t.name).find(needle) == std::string::npos &&
        fold_text(t.summary).find(needle) == std::string::npos) {
      continue;
    }
    // A closed round shows the user's own choices only.
    if ((q["mine"] == "1" || !round->open) && !mine.count(t.id)) continue;
    titles.push_back(&t);
  }
  // The top list overrides the chosen sort. It is cut after filtering, so with a search it holds
  // the best of the matches, not the matches among the overall best. Stable sorting keeps titles
  // with equal votes in list order.
  if (q["top"] == "1") {
    std::stable_sort(titles.begin(), titles.end(), [&](const PollTitle* a, const PollTitle* b) {
      return title_votes(state, *a, round->open) > title_votes(state, *b, round->open);
    });
    if (static_cast<long long>(titles.size()) > kPollTopSize) titles.resize(kPollTopSize);
  } else if (sort == "name") {
    std::stable_sort(titles.begin(), titles.end(),
                     [](const PollTitle* a, const PollTitle* b) { return a->name < b->name; });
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
  for (const PollTitle* t : titles) all.push_back(title_json(*t, mine));
  // Paging comes last, because filters and order have to apply to the whole round and not to one
  // page.
  json data = page_json(std::move(all), *page, *page_size);
  json my_votes = json::array();
  // Lists the user's choices in the round whatever the filters and the page, in order of id
  // because they come from a map.
  for (const auto& [id, at] : mine) my_votes.push_back(id);
  data["round"] = round_json(state, *round);
  data["ballot"] = ballot_json(state, account, round->open, static_cast<long long>(mine.size()));
  data["myVotes"] = std::move(my_votes);
  data["topSize"] = kPollTopSize;
  data["sort"] = sort;
  if (!q["seed"].empty()) data["seed"] = q["seed"];
  return ok(std::move(data));
}

// Handles both directions for the open round; cast tells them apart. The title is checked first,
// so an unknown id gives 404 even to a user who may not vote.
Response vote(State& state, const Account& account, const std::string& title_id, bool cast) {
  const PollTitle* title = find_title(title_id);
  if (!title) return not_found("این بازی در رأی\u200cگیری نیست.");
  // A reference into the state: the changes below are stored at once, and the reply built at the
  // end sees them.
  auto& mine = state.activity.poll.votes[account.id];
  json ballot = ballot_json(state, account, true, static_cast<long long>(mine.size()));
  if (!ballot["eligible"].get<bool>()) {
    return api_error(403, "POLL_NOT_ELIGIBLE",
                     "برای انتخاب باید دست\u200cکم یک فارسی\u200cساز خریده باشید.");
  }
  // Membership is checked before the remaining choices, so casting a vote a second time succeeds
  // even with none left, and keeps its first time.
  if (cast && !mine.count(title->id)) {
    if (ballot["remaining"].get<long long>() <= 0) {
      return api_error(409, "POLL_VOTES_SPENT",
                       "همه\u200cی انتخاب\u200cهای این دور را ثبت کرده\u200cاید.");
    }
    mine[title->id] = iso_time(now_seconds(state));
  } else if (!cast) {
    // Erasing a title that was not chosen does nothing, so retracting twice succeeds as well.
    mine.erase(title->id);
  }
  // The ballot is computed again here, since the one above was taken before the change.
  return ok({{"item", title_json(*title, mine)},
             {"titleId", title->id},
             {"voted", cast},
             {"ballot", ballot_json(state, account, true, static_cast<long long>(mine.size()))}});
}

}  // namespace

void seed_poll(State& state) {
  constexpr long long kDay = 24 * 3600;
  PollState& poll = state.activity.poll;
  const long long now = now_seconds(state);
  // Relative to the start, so the open round is open whenever the service runs.
  poll.opened_at = now - 9 * kDay;
  poll.closes_at = now + 12 * kDay + 5 * 3600;
  // Without a demo account the round simply starts with no vote of its own.
  const Account* demo = find_account_by_email(state.auth, kDemoEmail);
  if (demo) poll.votes[demo->id] = {{"pt-ember", iso_time(now - 2 * kDay)}};
}

void add_poll_routes(Router& router, State& state) {
  // Wraps a handler so that it receives the account of the signed-in user. The handlers keep a
  // reference to the state, which therefore has to outlive the router.
  const auto own = [&state](auto handler) { return signed_in(state, handler); };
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
              // The title comes from the path here, so a request that refuse_body objects to is
              // answered before any vote is touched.
              if (auto refused = refuse_body(r)) return *refused;
              return vote(state, a, p.at("titleId"), false);
            }));
}

}  // namespace mavlet::sandbox
