#pragma once
// Which variant (component) of a game a folder holds, told by the MD5 digests of the release's
// check files, and the command `detect_install` that the interface asks after the user picked a
// game folder and before it offers the download. Detection only reads.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "lib/app_error.hpp"
#include "lib/command.hpp"
#include "lib/pack_records.hpp"

namespace mavlet {

// The answer of detect_install; `component` is written as null when none was detected.
struct DetectResult {
  std::string productId;
  std::string version;
  std::optional<std::string> component;
  std::uint64_t totalSizeBytes = 0;

  bool operator==(const DetectResult&) const = default;
};

template <>
struct JsonRecord<DetectResult> {
  static constexpr std::string_view name = "DetectResult";
  static constexpr auto fields = std::make_tuple(
      required("productId", &DetectResult::productId), required("version", &DetectResult::version),
      optional("component", &DetectResult::component),
      required("totalSizeBytes", &DetectResult::totalSizeBytes));
};

// None when there are no check files (the folder is not looked at) or only common ones that all
// match; else the one component whose check files all match. Each distinct path text is hashed
// once; a path that names no regular file does not match. Check paths are looked up with their
// exact name first, then ignoring ASCII letter case. Blocking.
Outcome<std::optional<std::string>> detect_component(const std::filesystem::path& game_dir,
                                                     const std::vector<CheckFile>& check_files);

// The bytes of the base packs plus, when a component is given, of that component's packs.
std::uint64_t detected_total_size(const std::vector<ReleasePack>& packs,
                                  const std::optional<std::string>& component);

// detect_install {productId, version?, gameDir} -> DetectResult.
CommandReply detect_install(CommandCall& call);

}  // namespace mavlet
