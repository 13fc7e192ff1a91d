/*
 * Describes JSON replies as small composable checks and builds the contract's records out of them.
 * A check receives a value, the path that led to it and a shared list of problems; it appends what
 * is wrong instead of throwing, so one run can report several faults. Containers such as object
 * and list call the checks of their parts with a longer path, and expect_shape at the end turns
 * the collected problems into a test result. The constants copy the checks they are built from
 * when they are initialised, so each has to stay below the ones it uses.
 */
#pragma once
// The interface's contract schemas, as checks of the local service's replies: required members
// present with their types and bounds, null only where allowed, fixed values where the contract
// names them. Shared by the contract tests of every area.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace mavlet::sandbox::contract {

using nlohmann::json;
using Problems = std::vector<std::string>;
using Check = std::function<void(const json&, const std::string&, Problems&)>;

// One member of an object and the check its value must pass. Absent and null are separate matters:
// may_be_absent lets the name be left out, while a null that is present still goes to the check
// and passes only if that check accepts it.
struct Member {
  std::string name;
  Check check;
  bool may_be_absent = false;  // "may be absent" and "when absent: v" alike
};
using Shape = std::vector<Member>;

// Takes base by value, so the shared shape it is called with stays unchanged. The lists are simply
// joined: a name found in both is checked twice and has to satisfy both checks, so this can extend
// a shape but not relax one of its members.
inline Shape plus(Shape base, const Shape& more) {
  base.insert(base.end(), more.begin(), more.end());
  return base;
}

// Looks up the listed members one by one and never goes through the value's own, so an additional
// member in a reply is no problem. The shape is captured by copy, which lets the check outlive the
// expression that built it.
inline Check object(Shape shape) {
  return [shape](const json& v, const std::string& at, Problems& out) {
    // Stops here because the member lookups below make sense only for an object. Returning the
    // void push_back call records the problem and leaves in one statement.
    if (!v.is_object()) return out.push_back(at + ": not an object");
    for (const Member& m : shape) {
      // The presence test has to come before v[m.name]: on a const json, operator[] must not be
      // used with a key that does not exist.
      if (!v.contains(m.name)) {
        if (!m.may_be_absent) out.push_back(at + "." + m.name + ": missing");
        continue;
      }
      // The path grows on the way down, for example from data to data.price and then
      // data.price.amount, so a message points at the exact member.
      m.check(v[m.name], at + "." + m.name, out);
    }
  };
}

// With the default minimum of 0 an empty text passes; text(1) demands a non-empty one. Null is not
// a string and fails unless wrapped in or_null.
inline Check text(size_t min_length = 0) {
  return [min_length](const json& v, const std::string& at, Problems& out) {
    if (!v.is_string()) return out.push_back(at + ": not a text");
    // size() counts UTF-8 bytes, not characters, so a minimum above 1 would be met by fewer
    // non-Latin letters.
    if (v.get<std::string>().size() < min_length) out.push_back(at + ": too short");
  };
}

inline Check boolean() {
  return [](const json& v, const std::string& at, Problems& out) {
    if (!v.is_boolean()) out.push_back(at + ": not a boolean");
  };
}

// Accepts whole and fractional numbers alike, as an average needs; integer below is the strict
// variant.
inline Check number() {
  return [](const json& v, const std::string& at, Problems& out) {
    if (!v.is_number()) out.push_back(at + ": not a number");
  };
}

// Both bounds are inclusive and either may be left out. With integer(1, 5), the values 1 and 5
// pass, while 0 and 6 are out of bounds.
inline Check integer(std::optional<long long> min = std::nullopt,
                     std::optional<long long> max = std::nullopt) {
  return [min, max](const json& v, const std::string& at, Problems& out) {
    // Goes by how the number was parsed, not by its value: 1.5 fails, and so does 5.0, which the
    // JSON library stores as a floating-point number.
    if (!v.is_number_integer()) return out.push_back(at + ": not an integer");
    long long n = v.get<long long>();
    if ((min && n < *min) || (max && n > *max)) out.push_back(at + ": out of bounds");
  };
}

// The comparison is exact, including case. The type test comes first and short-circuits, because
// get<std::string>() throws on a value that is not a string.
inline Check one_of(std::vector<std::string> values) {
  return [values](const json& v, const std::string& at, Problems& out) {
    if (!v.is_string() ||
        std::find(values.begin(), values.end(), v.get<std::string>()) == values.end()) {
      out.push_back(at + ": not one of the values");
    }
  };
}

// Lets null through and leaves everything else to the wrapped check. It does not make a member
// optional; a missing one is still reported unless its Member says it may be absent.
inline Check or_null(Check check) {
  return [check](const json& v, const std::string& at, Problems& out) {
    if (!v.is_null()) check(v, at, out);
  };
}

// An empty list passes unless exactly is given, since there is then no element to check.
inline Check list(Check check, std::optional<size_t> exactly = std::nullopt) {
  return [check, exactly](const json& v, const std::string& at, Problems& out) {
    if (!v.is_array()) return out.push_back(at + ": not a list");
    // A wrong length does not end the check, so the elements are still examined. A list of four
    // where five are required gives one length problem plus whatever its elements add.
    if (exactly && v.size() != *exactly) out.push_back(at + ": wrong length");
    for (size_t i = 0; i < v.size(); ++i) check(v[i], at + "[" + std::to_string(i) + "]", out);
  };
}

// Tests only the beginning of the text: rfind with position 0 can match nowhere but at the start.
// A path such as "/x" fails, and a value that is no text is treated as empty and fails the same
// way.
inline Check absolute_url() {
  return [](const json& v, const std::string& at, Problems& out) {
    std::string s = v.is_string() ? v.get<std::string>() : "";
    if (s.rfind("http://", 0) != 0 && s.rfind("https://", 0) != 0) {
      out.push_back(at + ": not an absolute URL");
    }
  };
}

// --- The contract's shapes -------------------------------------------------------------------

inline const Check kMoney = object({{"amount", integer(0)}, {"currency", one_of({"IRT"})}});

// An image needs a non-empty src, but its sources list may be empty. Only color may be left out,
// marked by the third initialiser, true.
inline const Check kImage =
    object({{"id", text()},
            {"width", integer(0)},
            {"height", integer(0)},
            {"color", text(), true},
            {"alt", text()},
            {"src", text(1)},
            {"sources",
             list(object({{"type", one_of({"image/avif", "image/webp"})}, {"srcset", text()}}))}});

// Kept as a Shape rather than a Check so that plus can extend it for the detail page and the
// library; use object(kProduct) to check a plain product. Compare releasedAt, which must be
// present but may be null, with supporterPrice, which may be either null or absent.
inline const Shape kProduct = {
    {"id", text()},
    {"slug", text()},
    {"gameId", text()},
    {"title", text()},
    {"titleEn", text()},
    {"coverColor", text()},
    {"poster", or_null(kImage)},
    {"banner", or_null(kImage)},
    {"thumb", or_null(kImage)},
    {"logo", or_null(kImage)},
    {"price", kMoney},
    {"regularPrice", kMoney},
    {"category", text()},
    {"categoryLabel", text(), true},
    {"tags", list(text())},
    {"genres", list(text())},
    {"badge", or_null(one_of({"new", "bestseller", "updated"}))},
    {"comingSoon", boolean()},
    {"preOrder", boolean()},
    {"testRelease", boolean()},
    {"supporterRelease", boolean(), true},
    {"supporterPrice", or_null(kMoney), true},
    {"published", boolean(), true},
    {"releasedAt", or_null(text())},
    {"lastUpdatedAt", or_null(text())},
};

// The distribution must hold exactly five counts. The average is a number, so 4 and 4.5 both pass.
inline const Check kRating = object({{"average", number()},
                                     {"count", integer()},
                                     {"verifiedCount", integer()},
                                     {"distribution", list(integer(), 5)},
                                     {"ratingEligible", boolean()}});

inline const Check kSeoText = object({{"metaTitle", text()}, {"metaDescription", text()}});

// Everything a listed product has, plus the members of its own page. The product's rating and the
// gameRating share one shape, and myRating is null or a whole number from 1 to 5, so 0 cannot
// stand for "not rated".
inline const Check kProductDetail = object(
    plus(kProduct, {{"longDescription", text()},
                    {"storySummary", text()},
                    {"gameIntro", text()},
                    {"screenshots", list(kImage)},
                    {"videos", list(object({{"id", text()},
                                            {"title", text()},
                                            {"aparatUrl", or_null(text())},
                                            {"youtubeUrl", or_null(text())},
                                            {"directUrl", or_null(text())}}))},
                    {"compatibilityNotes", text()},
                    {"editions", list(object({{"id", text()},
                                              {"label", text()},
                                              {"version", text()},
                                              {"notes", text()},
                                              {"downloadUrl", or_null(absolute_url())},
                                              {"recommended", boolean()}}))},
                    {"credits", list(object({{"role", text(1)}, {"names", list(text())}}))},
                    {"changelog", list(object({{"date", text()}, {"changes", list(text())}}))},
                    {"platforms", list(object({{"productId", text()},
                                               {"slug", text()},
                                               {"category", text()},
                                               {"categoryLabel", text(), true},
                                               {"price", kMoney},
                                               {"regularPrice", kMoney}}))},
                    {"rating", kRating},
                    {"gameRating", kRating},
                    {"myRating", or_null(integer(1, 5))},
                    {"updatedAt", text()},
                    {"testerEmails", list(text())},
                    {"seo", object({{"fa", kSeoText}, {"en", kSeoText}}), true}}));

// Wraps an item check in the paging envelope. Pages count from 1, while total may be 0, so a
// search without results passes with an empty list.
inline Check page_of(Check item, const std::string& list_name = "items") {
  return object({{list_name, list(item)},
                 {"page", integer(1)},
                 {"pageSize", integer(1)},
                 {"total", integer(0)}});
}

inline const Check kFacet = object({{"value", text()},
                                    {"label", text()},
                                    {"slug", text()},
                                    {"color", text()},
                                    {"productCount", integer(0)}});

inline const Check kCatalogFacets =
    object({{"genres", list(kFacet)}, {"tags", list(kFacet)}, {"platforms", list(kFacet)}});

// Each collection carries complete product records, so a fault in one product shows up under a
// path such as data.items[0].products[2].price.
inline const Check kCollectionList =
    object({{"items", list(object({{"id", text()},
                                   {"title", text()},
                                   {"discountPercent", integer(0, 90)},
                                   {"discountAmount", integer(0)},
                                   {"position", integer(0)},
                                   {"products", list(object(kProduct))}}))}});

inline const Check kGenreList = object(
    {{"items", list(object({{"label", text()}, {"slug", text()}, {"productCount", integer(0)}}))}});

// Moments name their product by productId and the records travel in a separate list. The two lists
// are checked independently; that every productId has its record is not tested here.
inline const Check kTimelinePage =
    object({{"moments", list(object({{"productId", text()},
                                     {"date", text()},
                                     {"kind", one_of({"release", "update"})},
                                     {"changes", list(text())}}))},
            {"products", list(object(kProduct))},
            {"page", integer(1)},
            {"pageSize", integer(1)},
            {"total", integer(0)}});

// A button's product is null or a full reference with all four members; a partly filled one fails.
inline const Check kHeroSlideList =
    object({{"items",
             list(object(
                 {{"id", text()},
                  {"title", text()},
                  {"eyebrow", text()},
                  {"description", text()},
                  {"image", or_null(kImage)},
                  {"logo", or_null(kImage)},
                  {"color", text()},
                  {"buttons",
                   list(object({{"label", text()},
                                {"variant", one_of({"primary", "secondary"})},
                                {"href", text()},
                                {"product", or_null(object({{"id", text()},
                                                            {"slug", text()},
                                                            {"category", text()},
                                                            {"canonicalPath", text()}}))}}))}}))}});

// Null is accepted beside the three named reasons. Used by both the entitlement and the library
// shapes, so a new reason has to be added only here.
inline const Check kBlockReason = or_null(one_of({"platform", "unreleased", "legacy"}));

inline const Shape kEntitlement = {
    {"productId", text()}, {"owned", boolean()}, {"purchasedAt", or_null(text())}};

// The install members may be absent here, whereas kLibrary below requires installable and
// installBlockedReason in each item.
inline const Check kEntitlementDetail =
    object(plus(kEntitlement, {{"installable", boolean(), true},
                               {"installBlockedReason", kBlockReason, true},
                               {"freeInstall", boolean(), true}}));

// "items check": an object whose `items` is a list of the record.
inline Check items_of(Check item) {
  return object({{"items", list(item)}});
}

inline const Check kLibrary =
    items_of(object(plus(kProduct, {{"installedVersion", or_null(text())},
                                    {"installable", boolean()},
                                    {"installBlockedReason", kBlockReason}})));

// The size may be null but not absent, and only published may be left out.
inline const Check kDownloadLinks =
    items_of(object({{"id", text()},
                     {"label", text()},
                     {"url", text()},
                     {"kind", one_of({"installer", "mirror", "patch", "other"})},
                     {"sizeBytes", or_null(number())},
                     {"note", text()},
                     {"position", number()},
                     {"published", boolean(), true}}));

inline const Check kInstallGuides =
    items_of(object({{"platform", text()},
                     {"label", text()},
                     {"installBody", text()},
                     {"uninstallBody", text()},
                     {"faqs", list(object({{"question", text()}, {"answerMd", text()}}))},
                     {"updatedAt", text()}}));

inline const Check kMarkdownPage = object({{"body", text()}, {"updatedAt", text()}});

// The texts have no minimum length, so an announcement without a picture or button passes with
// empty texts, but null would fail.
inline const Check kAnnouncementList = object({{"items", list(object({{"id", text()},
                                                                      {"title", text()},
                                                                      {"body", text()},
                                                                      {"popup", boolean()},
                                                                      {"imageUrl", text()},
                                                                      {"buttonLabel", text()},
                                                                      {"buttonHref", text()},
                                                                      {"published", boolean()},
                                                                      {"publishedAt", text()},
                                                                      {"updatedAt", text()}}))}});

inline const Check kUser = object({{"id", text()},
                                   {"displayName", text()},
                                   {"email", text()},
                                   {"emailVerified", boolean(), true}});

// The launcher's own answers of self-update (the core makes them, not the service).
inline const Check kUpdateCheckResult =
    object({{"available", boolean()},
            {"currentVersion", text()},
            {"version", or_null(text()), true},
            {"notes", or_null(text()), true},
            {"pubDate", or_null(text()), true},
            {"installBlocked", or_null(one_of({"package-manager", "not-writable"})), true}});

// totalBytes has three accepted forms: absent, null, or a whole number from 0 up.
inline const Check kUpdateProgress =
    object({{"phase", one_of({"downloading", "installing", "done", "error"})},
            {"downloadedBytes", integer(0)},
            {"totalBytes", or_null(integer(0)), true},
            {"message", or_null(text()), true}});

// Starts the path at "data" and lists all problems in one failure message, such as
// "data.price.amount: out of bounds". EXPECT_TRUE does not stop the test, so callers can check
// many replies in a loop and see each failure, with what telling them apart.
inline void expect_shape(const Check& shape, const json& value, const std::string& what) {
  Problems problems;
  shape(value, "data", problems);
  std::string all;
  for (const auto& p : problems) all += "\n  " + p;
  EXPECT_TRUE(problems.empty()) << what << ":" << all;
}

}  // namespace mavlet::sandbox::contract
