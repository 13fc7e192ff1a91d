/*
 * Derives names by plain text work, without touching the disk. Both functions that produce a name
 * take the last component, make it valid UTF-8 and share one fallback. Control characters are
 * dropped only for saving; an upload's quotes and line breaks are escaped when the form header is
 * written.
 */
#include "support/file_names.hpp"

#include <cstdint>

namespace mavlet {
namespace {

constexpr std::string_view kFallbackName = "attachment";

// C0 controls, DEL and the C1 controls (U+0080 to U+009F, two bytes in UTF-8).
bool is_control_at(std::string_view text, std::size_t at, std::size_t length) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (length == 1) return lead < 0x20 || lead == 0x7F;
  return length == 2 && lead == 0xC2 && static_cast<unsigned char>(text[at + 1]) <= 0x9F;
}

}  // namespace

std::string upload_file_name(const std::filesystem::path& path) {
  const std::string name = path.filename().native();
  if (name.empty()) return std::string(kFallbackName);
  return utf8_lossy(name);
}

bool has_zip_extension(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  const std::string_view extension = name.substr(dot + 1);
  if (extension.size() != 3) return false;
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  return lower(extension[0]) == 'z' && lower(extension[1]) == 'i' && lower(extension[2]) == 'p';
}

std::string proposed_save_name(std::string_view name) {
  const std::size_t separator = name.find_last_of("/\\");
  if (separator != std::string_view::npos) name.remove_prefix(separator + 1);
  const std::string text = utf8_lossy(name);
  std::string kept;
  std::size_t at = 0;
  // Goes by whole sequences, because bytes 0x80 to 0x9F also occur inside ordinary letters, such
  // as D9 81 for U+0641.
  while (at < text.size()) {
    std::size_t consumed = 0;
    const std::size_t length = utf8_sequence_length(text, at, consumed);
    if (!is_control_at(text, at, length)) kept += text.substr(at, length);
    at += length;
  }
  // Tested after the removal, since dropping a control can leave a bare "..", as with ".\x01.".
  if (kept.empty() || kept == "." || kept == "..") return std::string(kFallbackName);
  return kept;
}

}  // namespace mavlet
