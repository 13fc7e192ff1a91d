#pragma once
// Support attachments: picking and uploading a file, showing one as a data URL, saving one where
// the user chooses, and deleting one. The two dialogs run as blocking jobs while the command's task
// waits; a dialog that is cancelled or fails is no choice, never an error.

#include <cstddef>
#include <string>
#include <vector>

#include "commands/client/http_client.hpp"
#include "lib/command.hpp"

namespace mavlet {

// Size rules of an upload, in bytes; the service refuses more.
inline constexpr std::uint64_t kAttachmentMaxBytes = 8 * 1024 * 1024;
inline constexpr std::uint64_t kZipAttachmentMaxBytes = 5 * 1024 * 1024;
// The largest attachment shown inline: its Base64 text stays within 16 MiB of the webview's page.
inline constexpr std::size_t kDataUrlMaxBytes = 12 * 1024 * 1024;
// The largest attachment saved: a reply past it is stopped rather than held in memory.
inline constexpr std::size_t kSaveMaxBytes = 256 * 1024 * 1024;

inline constexpr std::string_view kEmptyOrTooLargeText =
    "فایل انتخاب\u200cشده خالی است یا از حد مجاز بزرگ\u200cتر است.";
inline constexpr std::string_view kZipTooLargeText = "حجم فایل ZIP نباید بیشتر از ۵ مگابایت باشد.";
inline constexpr std::string_view kTooLargeToShowText =
    "این فایل برای نمایش در برنامه بزرگ است؛ آن را ذخیره کنید.";
inline constexpr std::string_view kTooLargeToSaveText = "این فایل برای ذخیره بیش از حد بزرگ است.";

// The picker's filters, in the order shown.
std::vector<FileFilter> attachment_filters();

// The reply's first Content-Type when it is visible ASCII (tab allowed), else
// "application/octet-stream": the text goes into a data URL the webview parses.
std::string attachment_content_type(const HttpReply& reply);

// "data:{type};base64,{standard Base64 of bytes}".
std::string data_url(std::string_view content_type, std::string_view bytes);

CommandReply api_support_pick_attachment(CommandCall& call);
CommandReply api_support_attachment_data(CommandCall& call);
CommandReply api_support_save_attachment(CommandCall& call);
CommandReply api_support_delete_attachment(CommandCall& call);

}  // namespace mavlet
