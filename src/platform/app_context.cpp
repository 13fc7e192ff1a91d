/*
 * Turns the tables embedded in the program into the context the desktop layer starts from, and
 * separately merges script hashes into a content-security policy. Building the context parses the
 * embedded JSON, copies its settings, then attaches the file, hash and icon tables. Files and
 * pixels are held as spans, so the context refers to that data without owning it.
 */
#include "platform/app_context.hpp"

#include <sstream>
#include <stdexcept>
#include <string_view>

#include <nlohmann/json.hpp>

#include "lib/json.hpp"

namespace mavlet {
namespace {

std::vector<std::string> split_words(std::string_view text) {
  std::vector<std::string> words;
  std::istringstream in{std::string(text)};
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// The sign checks come first because a negative int would become a huge size_t in the product. A
// 16 by 16 image needs 16 * 16 * 4 = 1,024 bytes.
IconImage icon_of(const embedded::StoredImage& image) {
  // The generator wrote width * height * 4 bytes; anything else is a damaged table.
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4) {
    throw std::runtime_error("embedded icon " + std::string(image.name) + " has a wrong size");
  }
  return {image.width, image.height, image.rgba};
}

}  // namespace

AppContext build_context() {
  auto parsed = parse_json(embedded::config_json());
  if (!parsed) throw std::runtime_error("embedded configuration: " + parsed.error().text());
  const nlohmann::json config = std::move(parsed).value();
  const nlohmann::json& window = config.at("window");
  const nlohmann::json& package = config.at("package");

  AppContext context;
  context.package = {config.at("productName"), config.at("version"), config.at("identifier"),
                     package.at("name"), package.at("description")};
  context.window.label = window.at("label");
  context.window.page = window.at("page");
  context.window.title = window.at("title");
  context.window.width = window.at("width");
  context.window.height = window.at("height");
  context.window.min_width = window.at("minWidth");
  context.window.min_height = window.at("minHeight");
  // These three fall back to true when the key is absent, while an at() lookup throws.
  context.window.centered = window.value("centered", true);
  context.window.resizable = window.value("resizable", true);
  context.window.decorations = window.value("decorations", true);
  context.origin = config.at("origin");
  context.csp = config.at("security").at("csp");
  context.permissions = config.at("permissions").get<std::vector<std::string>>();

  const nlohmann::json& updater = config.at("updater");
  context.updater = {updater.at("dialog"), updater.at("endpoints").get<std::vector<std::string>>(),
                     updater.at("pubkey")};

  context.assets.files = embedded::files();
  for (std::string_view hash : embedded::script_hashes()) {
    context.assets.script_hashes.emplace_back(hash);
  }
  for (const auto& image : embedded::window_icons()) context.window_icons.push_back(icon_of(image));
  context.default_icon = icon_of(embedded::default_icon());
  return context;
}

std::string policy_with_script_hashes(const std::string& csp,
                                      const std::vector<std::string>& hashes) {
  struct Directive {
    std::string name;
    std::vector<std::string> sources;
  };
  std::vector<Directive> directives;
  std::istringstream in(csp);
  for (std::string part; std::getline(in, part, ';');) {
    std::vector<std::string> words = split_words(part);
    // Skips the empty parts that ";;" or a closing ";" leaves, so words.front() below has a word
    // to read.
    if (words.empty()) continue;
    directives.push_back({words.front(), {words.begin() + 1, words.end()}});
  }

  // Both pointers aim into `directives`, so nothing may be added to the vector while they are in
  // use.
  Directive* script = nullptr;
  const Directive* fallback = nullptr;
  for (auto& directive : directives) {
    if (directive.name == "script-src") script = &directive;
    if (directive.name == "default-src") fallback = &directive;
  }
  if (script == nullptr) {
    // Copies the fallback's sources before push_back, which may reallocate and leave `fallback`
    // dangling; `script` is then taken from the new last element. Without a default-src the new
    // directive starts empty and holds only the hashes.
    Directive added{"script-src",
                    fallback != nullptr ? fallback->sources : std::vector<std::string>{}};
    directives.push_back(std::move(added));
    script = &directives.back();
  }
  script->sources.insert(script->sources.end(), hashes.begin(), hashes.end());

  std::string text;
  // Rejoining normalizes the spacing: one blank between words and "; " between directives, with
  // none at the end.
  for (const auto& directive : directives) {
    if (!text.empty()) text += "; ";
    text += directive.name;
    for (const auto& source : directive.sources) text += ' ' + source;
  }
  return text;
}

}  // namespace mavlet
