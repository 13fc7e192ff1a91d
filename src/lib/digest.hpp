#pragma once
// Digests on OpenSSL, as lower-case hexadecimal text: SHA-256 for the packs, MD5 for the check
// files that identify a game version. A running digest fed chunk by chunk, and the digest of a
// descriptor or a file read as a stream through one buffer, so a file of any size takes constant
// memory.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "lib/app_error.hpp"

namespace mavlet {

enum class DigestKind { md5, sha256 };

// Files are read through one buffer of this size per call, whatever the file's size.
inline constexpr std::size_t kDigestBlockBytes = 512 * 1024;

class Digest {
 public:
  explicit Digest(DigestKind kind = DigestKind::sha256);
  Digest(Digest&&) noexcept;
  Digest& operator=(Digest&&) noexcept;
  ~Digest();

  void update(std::string_view bytes);
  // The digest as lower-case hexadecimal digits; the state starts over afterwards.
  std::string finish_hex();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Asked between blocks of a long read; true ends the read early.
using StopCheck = std::function<bool()>;

// Feeds the first `limit` bytes from the descriptor's position (all of it when nullopt) into
// `digest`. Returns the number of bytes fed, or nullopt when `should_stop` ended the read. Io when
// the read fails or the file ends before `limit`.
Outcome<std::optional<std::uint64_t>> feed_fd(Digest& digest, int fd,
                                              std::optional<std::uint64_t> limit,
                                              const StopCheck& should_stop = {});

// The same for a file opened by path (Io when it cannot be opened). A link at `path` itself is not
// followed (Io, ELOOP): the callers hash files of their own, which a link there never is.
Outcome<std::optional<std::uint64_t>> feed_file(Digest& digest, const std::filesystem::path& path,
                                                std::optional<std::uint64_t> limit,
                                                const StopCheck& should_stop = {});

// The digest of everything from the descriptor's position to its end.
Outcome<std::string> digest_fd_hex(int fd, DigestKind kind);

// The digest of a whole file.
Outcome<std::string> digest_file_hex(const std::filesystem::path& path, DigestKind kind);

// The SHA-256 of a whole file; nullopt when `should_stop` ended the read.
Outcome<std::optional<std::string>> sha256_file_hex(const std::filesystem::path& path,
                                                    const StopCheck& should_stop);

}  // namespace mavlet
