#pragma once
// The checks that keep every file detection reads and every file an installation writes inside
// the game folder the user chose, and installations out of system and profile folders. None of
// them changes anything on disk; each refusal is an AppError::Install.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "lib/app_error.hpp"
#include "lib/services.hpp"

namespace mavlet {

// A relative path written by the service or a pack ("\" or "/" separated) as clean "/"-separated
// components, or "unsafe path in pack: {text with \ turned into /}" for an empty text, a leading
// separator, any ":" (drive letters, streams, URL schemes), a ".." segment, or nothing left after
// empty and "." segments are dropped.
Outcome<std::string> normalize_pack_path(std::string_view text);

// True when `rel` is exactly what normalize_pack_path makes of it: the form our own records hold.
bool is_normal_pack_path(std::string_view rel);

// Proves that game_dir/rel, followed through every link of its deepest existing ancestor, lies
// inside the canonical game folder (component by component; equal counts as inside).
Outcome<Done> ensure_inside_game_dir(const std::filesystem::path& game_dir, std::string_view rel);

// The same for many paths of one job: the game folder resolved once by canonical_form.
Outcome<Done> ensure_inside_canonical(const std::filesystem::path& canonical_game,
                                      const std::filesystem::path& game_dir, std::string_view rel);

// The path as the kernel names it once opened, every link resolved; none for a path that does not
// exist or cannot be opened.
std::optional<std::filesystem::path> canonical_form(const std::filesystem::path& path);

// Refuses a game folder without a canonical form, "/", a folder equal to one of `paths`'
// exact rules, and a folder at or below one of its tree rules or the application's data folder.
// An existing file passes: the callers check for a folder where they need one.
Outcome<Done> check_game_dir_allowed(const std::filesystem::path& game_dir, const AppPaths& paths);

// The texts of these refusals, also used where the install and detection jobs find the same
// fault themselves.
inline constexpr std::string_view kBadGameDir = "مسیر پوشهی بازی معتبر نیست.";
inline constexpr std::string_view kBadInstallPath = "مسیر نصب معتبر نیست.";
inline constexpr std::string_view kLeavesGameDir =
    "مسیر نصب از پوشهی بازی خارج میشود؛ نصب متوقف شد.";
inline constexpr std::string_view kDriveRoot =
    "نصب در ریشهی درایو مجاز نیست. پوشهی بازی را انتخاب کنید.";
inline constexpr std::string_view kSystemFolder =
    "این پوشه یک مسیر سیستمی است و برای نصب مجاز نیست. پوشهی نصب بازی را انتخاب کنید.";

}  // namespace mavlet
