/*
 * Turns the JSON body of an update manifest into a checked structure and picks one platform's
 * bundle from it. Parsing stops at the first broken rule and returns a sentence naming the member
 * and the problem. The result holds either the map of platforms or the single top-level bundle,
 * and bundle_for depends on exactly one of them being there. Both forms go through read_entry, so
 * the same rules apply to their URL and signature.
 */
#include "updater/manifest.hpp"

#include "lib/json.hpp"
#include "lib/url.hpp"

namespace mavlet {
namespace {

using nlohmann::json;

// The article is part of the name so that it fits after "is" in a message. The default covers the
// library's separate types for signed, unsigned and floating-point numbers.
std::string type_name(const json& value) {
  switch (value.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return "a boolean";
    case json::value_t::string:
      return "a text";
    case json::value_t::array:
      return "a list";
    case json::value_t::object:
      return "an object";
    default:
      return "a number";
  }
}

// The text of a member, nullopt when it is absent (or null, where `null_allowed`).
Result<std::optional<std::string>, std::string> text_member(const json& object,
                                                            const std::string& key,
                                                            std::string_view where,
                                                            bool null_allowed) {
  const auto found = object.find(key);
  // Absence is not an error at this level; the caller decides whether the member is required.
  if (found == object.end()) return std::optional<std::string>();
  // Where null is not allowed it falls through to the type check and is reported as "null, not a
  // text".
  if (found->is_null() && null_allowed) return std::optional<std::string>();
  if (!found->is_string()) {
    return fail("`" + key + "` of " + std::string(where) + " is " + type_name(*found) +
                ", not a text");
  }
  return std::optional<std::string>(found->get<std::string>());
}

Result<BundleEntry, std::string> read_entry(const json& object, std::string_view where) {
  if (!object.is_object()) {
    return fail(std::string(where) + " is " + type_name(object) + ", not an object");
  }
  BundleEntry entry;
  // The URL is read first, so an entry that lacks both members is reported for its URL.
  for (const char* key : {"url", "signature"}) {
    // The answer has two layers: the result fails on a wrong type, and the optional inside it is
    // empty when the member is missing. Both are tested before the text is moved out.
    auto value = text_member(object, key, where, false);
    if (!value) return fail(std::move(value).error());
    if (!*value) return fail(std::string(where) + " has no `" + key + "`");
    (std::string_view(key) == "url" ? entry.url : entry.signature) = std::move(**value);
  }
  // Parsed only as a check: the entry keeps the URL's text as given. The signature is not decoded
  // here.
  if (!parse_url(entry.url)) {
    return fail("`url` of " + std::string(where) + " is not an absolute URL");
  }
  return entry;
}

}  // namespace

Result<UpdateManifest, std::string> parse_update_manifest(std::string_view body) {
  auto parsed = parse_json(body);
  if (!parsed) return fail("the manifest is not JSON: " + parsed.error().text());
  const json& root = *parsed;
  if (!root.is_object()) return fail("the manifest is " + type_name(root) + ", not an object");
  UpdateManifest manifest;

  // Presence goes by the key, whatever its value, so a null `version` next to a `name` still
  // counts as having both.
  const bool has_version = root.contains("version");
  const bool has_name = root.contains("name");
  if (has_version && has_name)
    return fail(std::string("the manifest has both `version` and `name`"));
  if (!has_version && !has_name) return fail(std::string("the manifest has no `version`"));
  const std::string version_key = has_version ? "version" : "name";
  // The key is known to exist and null is not allowed, so a good result holds a text and the
  // double dereference below is valid.
  auto version_text_value = text_member(root, version_key, "the manifest", false);
  if (!version_text_value) return fail(std::move(version_text_value).error());
  auto version = parse_offered_version(**version_text_value);
  if (!version) {
    return fail("`" + version_key + "` \"" + **version_text_value +
                "\" is not a semantic version: " + version.error());
  }
  manifest.version = std::move(version).value();

  auto notes = text_member(root, "notes", "the manifest", true);
  if (!notes) return fail(std::move(notes).error());
  manifest.notes = std::move(notes).value();

  auto pub_date = text_member(root, "pub_date", "the manifest", true);
  if (!pub_date) return fail(std::move(pub_date).error());
  if (*pub_date) {
    auto time = parse_rfc3339(**pub_date);
    // The date parser's error completes the sentence: `pub_date` "x" is not an RFC 3339 date-time.
    if (!time) return fail("`pub_date` \"" + **pub_date + "\" is " + time.error());
    manifest.pub_date = *time;
  }

  const auto platforms = root.find("platforms");
  // Null counts as absent and leads to the top-level form. An empty object counts as present: the
  // manifest is accepted without a top-level URL, and bundle_for then finds nothing in it.
  if (platforms != root.end() && !platforms->is_null()) {
    if (!platforms->is_object()) {
      return fail("`platforms` is " + type_name(*platforms) + ", not an object");
    }
    std::map<std::string, BundleEntry> entries;
    // Entries for other platforms are checked as well, so one bad entry refuses the whole
    // manifest.
    for (const auto& [key, value] : platforms->items()) {
      auto entry = read_entry(value, "platform `" + key + "`");
      if (!entry) return fail(std::move(entry).error());
      entries.emplace(key, std::move(entry).value());
    }
    manifest.platforms = std::move(entries);
  } else {
    auto entry = read_entry(root, "the manifest");
    if (!entry) return fail(std::move(entry).error());
    manifest.bundle = std::move(entry).value();
  }
  return manifest;
}

Result<BundleEntry, std::string> bundle_for(const UpdateManifest& manifest,
                                            const std::vector<std::string>& keys) {
  // Relies on parse_update_manifest having filled `bundle` when there is no map; a manifest built
  // by hand has to keep that rule.
  if (!manifest.platforms) return *manifest.bundle;
  // The order of `keys` is the order of preference; the map's own order plays no part.
  for (const auto& key : keys) {
    const auto found = manifest.platforms->find(key);
    if (found != manifest.platforms->end()) return found->second;
  }
  std::string names;
  for (const auto& key : keys) names += (names.empty() ? "`" : ", `") + key + "`";
  return fail("the manifest offers no bundle for the platform " + names);
}

}  // namespace mavlet
