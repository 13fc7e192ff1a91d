/*
 * Finds out which variant of a game is installed by comparing MD5 digests of files in its folder
 * with those in a release manifest, and answers with that variant and the total size of the packs
 * that go with it. detect_install checks the folder, fetches the manifest, runs detect_component
 * as a blocking job and then makes sure the result and the packs fit together. detect_component
 * hashes first and judges afterwards, from a table keyed by the manifest's paths.
 */
#include "detect/detect.hpp"

#include <map>

#include "detect/path_safety.hpp"
#include "detect/release_manifest.hpp"
#include "lib/ascii.hpp"
#include "lib/blocking_job.hpp"
#include "lib/digest.hpp"
#include "lib/folder_io.hpp"

namespace mavlet {
namespace {

constexpr std::string_view kCommonFilesMissing =
    "فایلهای موردانتظار بازی در این پوشه پیدا نشد. مسیر نصب بازی را درست انتخاب کنید؛ اگر مسیر "
    "درست است، این نسخه از بازی پشتیبانی نمیشود.";
constexpr std::string_view kNoVariant =
    "نسخهی نصبشدهی بازی شناسایی نشد و احتمالاً پشتیبانی نمیشود. برای جلوگیری از خراب شدن بازی، چیزی "
    "دانلود نشد.";
constexpr std::string_view kSeveralVariants =
    "بیش از یک نسخهی منطبق با فایلهای بازی پیدا شد و تشخیص قطعی ممکن نیست. برای جلوگیری از خراب "
    "شدن بازی، چیزی دانلود نشد.";
constexpr std::string_view kComponentUnknown =
    "نسخهی بازی قابل تشخیص نیست؛ اطلاعات شناسایی این محصول ناقص است. لطفاً به پشتیبانی اطلاع دهید.";
constexpr std::string_view kNoPackForComponent =
    "برای نسخهی شناساییشده ({}) پکی ثبت نشده است. لطفاً به پشتیبانی اطلاع دهید.";

// `text` must contain `{}`; without it find gives npos and replace throws std::out_of_range.
std::string with_component(std::string_view text, const std::string& component) {
  std::string out(text);
  out.replace(out.find("{}"), 2, component);
  return out;
}

}  // namespace

// An empty result is a success: the manifest has no check files, or only common ones and they all
// match. Otherwise exactly one component must match in full.
Outcome<std::optional<std::string>> detect_component(const std::filesystem::path& game_dir,
                                                     const std::vector<CheckFile>& check_files) {
  using Detected = std::optional<std::string>;
  if (check_files.empty()) return Detected();
  if (!is_existing_folder(game_dir)) return fail(AppError::install(std::string(kBadGameDir)));
  auto folder = open_folder(game_dir);
  if (!folder) return fail(AppError::install(std::string(kBadGameDir)));

  // Path text as the manifest spells it -> digest, or none when it names no readable file.
  std::map<std::string, std::optional<std::string>> digests;
  for (const CheckFile& check : check_files) {
    auto rel = normalize_pack_path(check.path);
    if (!rel) return fail(std::move(rel).error());
    // Several components may list the same path with different digests; the file is hashed once
    // and compared with each.
    if (digests.contains(check.path)) continue;
    const std::string on_disk = match_case(*folder, *rel);
    // Checks the same spelling that is opened below, since match_case may have changed it from the
    // manifest's.
    if (auto inside = ensure_inside_game_dir(game_dir, on_disk); !inside) {
      return fail(std::move(inside).error());
    }
    auto file = open_regular_file(*folder, on_disk, /*follow_final_link=*/true);
    if (!file) {
      // The links were proven to stay inside a moment ago; one that leads out now was swapped.
      if (file.error() == EXDEV) return fail(AppError::install(std::string(kLeavesGameDir)));
      // A file that cannot be opened is no error yet. It matches nothing, which rules out the
      // component that lists it or, for a common file, ends the detection below.
      digests.emplace(check.path, std::nullopt);
      continue;
    }
    auto digest = digest_fd_hex(file->get(), DigestKind::md5);
    if (!digest) return fail(std::move(digest).error());
    digests.emplace(check.path, std::move(*digest));
  }

  auto matches = [&](const CheckFile& check) {
    const auto& digest = digests.at(check.path);
    return digest && ascii_iequals(*digest, check.md5);
  };
  std::map<std::string, std::vector<const CheckFile*>> groups;
  for (const CheckFile& check : check_files) {
    if (!check.component) {
      if (!matches(check)) return fail(AppError::install(std::string(kCommonFilesMissing)));
    } else {
      groups[*check.component].push_back(&check);
    }
  }
  if (groups.empty()) return Detected();
  const std::string* detected = nullptr;
  std::size_t full_matches = 0;
  // If component A needs files x and y and B needs only x, a folder with both files matches A and
  // B in full. That counts 2 and is refused, because neither the order nor the number of files
  // breaks a tie.
  for (const auto& [component, members] : groups) {
    bool all = true;
    for (const CheckFile* check : members) all = all && matches(*check);
    if (all) {
      ++full_matches;
      // Points at a key of `groups`, which is not changed after this, so the pointer stays valid
      // until the return.
      detected = &component;
    }
  }
  if (full_matches == 0) return fail(AppError::install(std::string(kNoVariant)));
  if (full_matches > 1) return fail(AppError::install(std::string(kSeveralVariants)));
  return Detected(*detected);
}

std::uint64_t detected_total_size(const std::vector<ReleasePack>& packs,
                                  const std::optional<std::string>& component) {
  std::uint64_t total = 0;
  for (const ReleasePack& pack : packs) {
    // Packs without a component belong to every install. With packs of 100 bytes for all, 40 for
    // `a` and 60 for `b`, a detected `a` gives 140 and no component gives 100.
    if (pack.component.empty() || (component && pack.component == *component)) {
      total += pack.sizeBytes;
    }
  }
  return total;
}

CommandReply detect_install(CommandCall& call) {
  auto product_id = call.args.text("productId");
  if (!product_id) return product_id.error();
  auto version = call.args.optional<std::string>("version");
  if (!version) return version.error();
  auto game_dir_text = call.args.text("gameDir");
  if (!game_dir_text) return game_dir_text.error();
  const std::filesystem::path game_dir(*game_dir_text);

  // Comes before the manifest is fetched, so a folder that is not allowed costs no request.
  if (auto allowed = check_game_dir_allowed(game_dir, call.services.paths); !allowed) {
    return allowed.error();
  }
  auto manifest = fetch_release_manifest(credentials_of(call.services), *product_id, *version);
  if (!manifest) return manifest.error();

  const std::vector<CheckFile>& check_files = manifest->checkFiles;
  auto job = run_blocking_job<std::optional<std::string>>(
      call.services.tasks, "detect", [&] { return detect_component(game_dir, check_files); });
  if (!job.outcome) return job.outcome.error();
  const std::optional<std::string>& detected = *job.outcome;

  bool has_component_packs = false;
  bool has_detected_pack = false;
  for (const ReleasePack& pack : manifest->packs) {
    has_component_packs = has_component_packs || !pack.component.empty();
    has_detected_pack = has_detected_pack || (detected && pack.component == *detected);
  }
  // Reached when the manifest has component packs but its check files name no component, so there
  // is nothing to choose a pack by.
  if (!detected && has_component_packs) {
    return AppError::install(std::string(kComponentUnknown));
  }
  // Packs for all installs do not make up for a missing one: the detected component needs a pack
  // of its own.
  if (detected && !has_detected_pack) {
    return AppError::install(with_component(kNoPackForComponent, *detected));
  }
  const DetectResult result{manifest->productId, manifest->version, detected,
                            detected_total_size(manifest->packs, detected)};
  return CommandReply::success(write_record_json(result));
}

}  // namespace mavlet
