#pragma once
// Support: /support/topics, /support/unread, /support/tickets (list, one ticket, new ticket,
// messages, and the read, solve and reopen actions) and /support/attachments (multipart upload,
// the full file or its thumbnail, delete).
//
// A ticket is "open" while it waits for the support team and "pending" while it waits for the
// user; the user may solve it, and reopen a solved one; a "closed" ticket takes nothing more.
// Attachments are uploaded first and sent by id with a new ticket or a message; until then their
// uploader may delete them. The upload follows the launcher's rules: images, text files and zip
// archives only, at most 8 MiB, an archive at most 5 MiB.

#include "router.hpp"
#include "state.hpp"

namespace mavlet::sandbox {

inline constexpr std::size_t kMaxAttachmentBytes = 8 * 1024 * 1024;
inline constexpr std::size_t kMaxArchiveBytes = 5 * 1024 * 1024;
inline constexpr std::size_t kMaxAttachmentsPerMessage = 5;

void add_support_routes(Router& router, State& state);

}  // namespace mavlet::sandbox
