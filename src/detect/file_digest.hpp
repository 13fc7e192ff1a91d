#pragma once
// Digests of files as lower-case hexadecimal text: MD5 for the check files that identify a game
// version, SHA-256 for the packs. Read as a stream through one 512 KiB buffer, so a file of any
// size takes constant memory.

#include <filesystem>
#include <string>

#include "commands/app_error.hpp"

namespace mavlet {

enum class DigestKind { md5, sha256 };

// The digest of everything from the descriptor's position to its end. Io on a failed read.
Outcome<std::string> digest_fd_hex(int fd, DigestKind kind);

// The same for a file opened by path (Io when it cannot be opened).
Outcome<std::string> digest_file_hex(const std::filesystem::path& path, DigestKind kind);

}  // namespace mavlet
