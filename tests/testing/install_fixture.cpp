/*
 * Prepares a downloaded release and a game folder below one temporary root, then drives the
 * install commands through the harness. The constructor points the harness at `data`, so files put
 * there by write_release and write_pack are in place for `install`. Paths and command arguments
 * are worked out from `product` at each call, so a test that changes it should do so before the
 * first helper.
 */
#include "testing/install_fixture.hpp"

#include <openssl/evp.h>
#include <sys/stat.h>

#include <stdexcept>

#include "lib/app_paths.hpp"
#include "lib/json.hpp"

namespace mavlet::test {

namespace fs = std::filesystem;

namespace {

// Writes the high half of each byte first, so 0x3f becomes "3f". A failed digest throws, so it
// cannot pass for a real value.
std::string digest_hex(std::string_view bytes, const EVP_MD* algorithm) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &size, algorithm, nullptr) != 1) {
    throw std::runtime_error("EVP_Digest");
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (unsigned int i = 0; i < size; ++i) {
    text += kHex[digest[i] >> 4];
    text += kHex[digest[i] & 0xf];
  }
  return text;
}

}  // namespace

std::string install_ini(const std::vector<std::pair<std::string, std::string>>& files) {
  std::string text = "[Files]\n";
  for (const auto& [source, dest] : files) text += "Source: " + source + "; Dest: " + dest + "\n";
  return text;
}

// The text is derived from the source name, so a test can tell which entry ended up in a file.
std::string content_of(const std::string& source) {
  return "localised " + source + "\n";
}

// A source listed twice gives two entries of the same name, as duplicates are not merged.
std::vector<ZipEntry> simple_pack(const std::vector<std::pair<std::string, std::string>>& files) {
  std::vector<ZipEntry> entries{{"install.ini", install_ini(files)}};
  for (const auto& [source, dest] : files) entries.push_back({source, content_of(source)});
  return entries;
}

// The text contains zero-width non-joiners, so retyping it by eye can change its bytes and break
// an exact comparison.
std::string game_folder_away_text(const std::string& game_dir) {
  // clang-format off
  return "install error: پوشه‌ی بازی این محصول پیدا نشد: " + game_dir +
         ". اگر روی درایوی جداشدنی یا شبکه‌ای است، آن را وصل کنید و دوباره تلاش کنید.";
  // clang-format on
}

std::string sha256_hex(std::string_view bytes) {
  return digest_hex(bytes, EVP_sha256());
}

std::string md5_hex(std::string_view bytes) {
  return digest_hex(bytes, EVP_md5());
}

// `outside` gets a file so that a picture of it has content to compare.
InstallFixture::InstallFixture() {
  data = root.path() / "data";
  game = root.path() / "game";
  outside = root.path() / "outside";
  fs::create_directories(data);
  fs::create_directories(game);
  write_text(outside / "keep.txt", "not the game's");
  harness.services.paths.data_dir = data;
  // The rules are built from a home below the temporary root rather than the user's own.
  harness.services.paths.game_dir_rules =
      game_dir_rules(XdgFolders{root.path() / "home", {root.path() / "home" / ".config"}});
}

void InstallFixture::make_game() {
  write_text(game / "Data" / "Text" / "ui.txt", "original ui");
  write_text(game / "game.exe", "program");
  // Set explicitly, because the mode of a new file depends on the umask and picture_of records it.
  fs::permissions(game / "game.exe", fs::perms(0755));
  write_text(game / "readme.txt", "readme");
}

fs::path InstallFixture::download(const std::string& version) const {
  return data / "downloads" / product / version;
}

// May come before or after write_pack, since write_text creates the version folder for either.
void InstallFixture::write_release(const std::optional<std::string>& component,
                                   const std::vector<CheckFile>& check_files,
                                   const std::string& version) {
  write_text(download(version) / "release.json",
             write_pretty_json(ReleaseSidecar{product, version, component, check_files}));
}

// The description goes beside the pack as `{name}.json`. Its size is the true one even when
// `sha256` is given, so a wrong digest is then the only mismatch. Product, version and digest are
// inserted without escaping and must not hold quotes or backslashes. The component is "" whatever
// the pack is called.
void InstallFixture::write_pack(const std::string& name, const std::string& bytes,
                                const std::optional<std::string>& sha256,
                                const std::string& version) {
  write_text(download(version) / name, bytes);
  const std::string sidecar = R"({
  "component": "",
  "productId": ")" + product + R"(",
  "sha256": ")" + sha256.value_or(sha256_hex(bytes)) +
                              R"(",
  "sizeBytes": )" + std::to_string(bytes.size()) +
                              R"(,
  "version": ")" + version + R"("
})";
  write_text(download(version) / (name + ".json"), sidecar);
}

// Uses the default version, "1.0"; for another one, pass the zipped bytes to the other overload.
void InstallFixture::write_pack(const std::string& name, const std::vector<ZipEntry>& entries) {
  write_pack(name, zip_bytes(entries));
}

std::string InstallFixture::install(const std::string& version) {
  return harness.call("install_start", to_json_text(nlohmann::json{{"productId", product},
                                                                   {"version", version},
                                                                   {"gameDir", game.string()}}));
}

// Sends only the product id, so the folder and version to revert are not given by the test.
std::string InstallFixture::revert() {
  return harness.call("install_revert", to_json_text(nlohmann::json{{"productId", product}}));
}

std::string InstallFixture::list() {
  return harness.call("installs_list");
}

fs::path InstallFixture::record_path() const {
  return data / "installs" / (product + ".json");
}

fs::path InstallFixture::backups(const std::string& version) const {
  return data / "backups" / product / version;
}

// Sits in `jobs`, apart from the install record: "demo.journal.json" here, "demo.json" in
// `installs`.
fs::path InstallFixture::journal_path() const {
  return data / "jobs" / (product + ".journal.json");
}

std::vector<std::string> InstallFixture::events() const {
  std::vector<std::string> out;
  for (const std::string& seen : harness.events.seen()) {
    // Cuts at the first space only, because the JSON payload behind the event name may contain
    // spaces itself.
    const std::size_t space = seen.find(' ');
    if (seen.substr(0, space) != "install://progress") continue;
    auto payload = parse_json(seen.substr(space + 1));
    // An unreadable payload throws, so a broken event fails the test instead of missing from the
    // list.
    if (!payload) throw std::runtime_error("event payload: " + payload.error().text());
    const nlohmann::json& p = *payload;
    std::string line = p["state"].get<std::string>() + " " +
                       std::to_string(p["processedFiles"].get<std::uint64_t>()) + "/" +
                       std::to_string(p["totalFiles"].get<std::uint64_t>());
    // The key has to be present, null when there is no error, because indexing a const json does
    // not add a missing one.
    if (!p["error"].is_null()) line += " " + p["error"].get<std::string>();
    out.push_back(line);
  }
  return out;
}

}  // namespace mavlet::test
