#pragma once
// A data folder, a game folder and a folder "outside" (which no install may touch) in a fresh
// temporary folder, a command harness whose application folder is that data folder, and the
// helpers that put a finished download into it the way the download job leaves one: release.json,
// the packs and their descriptions.

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lib/pack_records.hpp"
#include "testing/command_harness.hpp"
#include "testing/folder_picture.hpp"
#include "testing/zip_writer.hpp"

namespace mavlet::test {

// "[Files]" and one "Source: {source}; Dest: {dest}" line per pair.
std::string install_ini(const std::vector<std::pair<std::string, std::string>>& files);

// A pack: install.ini from `files`, then one entry per source holding `content_of(source)`.
std::vector<ZipEntry> simple_pack(const std::vector<std::pair<std::string, std::string>>& files);
// What simple_pack puts into the entry `source`.
std::string content_of(const std::string& source);

// The display text of an install or revert refused while the game folder is not there.
std::string game_folder_away_text(const std::string& game_dir);

std::string sha256_hex(std::string_view bytes);
std::string md5_hex(std::string_view bytes);

class InstallFixture {
 public:
  InstallFixture();

  // The game folder as most tests start: a text file, a program and a readme.
  void make_game();

  std::filesystem::path download(const std::string& version = "1.0") const;
  void write_release(const std::optional<std::string>& component,
                     const std::vector<CheckFile>& check_files, const std::string& version = "1.0");
  // The pack and its description with the pack's true SHA-256 (or `sha256` when given).
  void write_pack(const std::string& name, const std::string& bytes,
                  const std::optional<std::string>& sha256 = std::nullopt,
                  const std::string& version = "1.0");
  void write_pack(const std::string& name, const std::vector<ZipEntry>& entries);

  std::string install(const std::string& version = "1.0");
  std::string revert();
  std::string list();

  std::filesystem::path record_path() const;
  std::filesystem::path backups(const std::string& version = "1.0") const;
  std::filesystem::path journal_path() const;

  // "state processed/total", with " error" and the text for "error" events, per install event.
  std::vector<std::string> events() const;

  std::string product = "demo";
  TempDir root;
  std::filesystem::path data, game, outside;
  CommandHarness harness;
};

}  // namespace mavlet::test
