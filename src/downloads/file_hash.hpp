#pragma once
// SHA-256 of packs, on OpenSSL: a running digest that the download job feeds with each chunk as it
// is written, and the whole-file digest that the download and install jobs use for a file already
// on disk.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "commands/app_error.hpp"

namespace mavlet {

// Files are read through one buffer of this size per call, whatever the file's size.
inline constexpr std::size_t kHashBlockBytes = 524288;

class Sha256 {
 public:
  Sha256();
  Sha256(Sha256&&) noexcept;
  Sha256& operator=(Sha256&&) noexcept;
  ~Sha256();

  void update(std::string_view bytes);
  // The digest as 64 lower-case hexadecimal digits; the state starts over afterwards.
  std::string finish_hex();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Asked between blocks of a long read; true ends the read early.
using StopCheck = std::function<bool()>;

// Feeds the first `limit` bytes of the file (all of it when nullopt) into `digest`. Returns the
// number of bytes fed, or nullopt when `should_stop` ended the read. Io when the file cannot be
// opened or read, or ends before `limit`.
Outcome<std::optional<std::uint64_t>> feed_file(Sha256& digest, const std::filesystem::path& path,
                                                std::optional<std::uint64_t> limit,
                                                const StopCheck& should_stop = {});

// The digest text of a whole file; nullopt when `should_stop` ended the read.
Outcome<std::optional<std::string>> sha256_file_hex(const std::filesystem::path& path,
                                                    const StopCheck& should_stop);

// The digest text of a whole file.
Outcome<std::string> sha256_file_hex(const std::filesystem::path& path);

}  // namespace mavlet
