/*
 * Wraps an OpenSSL digest context and feeds it from memory, descriptors or files. The path and
 * descriptor functions all end in feed_named, the one read loop, and differ in how they open the
 * file and what they do with an early stop. Read errors come back as an Outcome, while a failure
 * inside OpenSSL throws std::bad_alloc. Feeding starts at the descriptor's current position and
 * moves it.
 */
#include "lib/digest.hpp"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "lib/byte_text.hpp"
#include "lib/file_io.hpp"

namespace mavlet {
namespace {

const EVP_MD* algorithm_of(DigestKind kind) {
  return kind == DigestKind::md5 ? EVP_md5() : EVP_sha256();
}

}  // namespace

struct Digest::State {
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  const EVP_MD* algorithm;
  explicit State(DigestKind kind) : algorithm(algorithm_of(kind)) {
    if (context == nullptr || EVP_DigestInit_ex(context, algorithm, nullptr) != 1) {
      // The destructor does not run when a constructor throws, so the context is freed here;
      // EVP_MD_CTX_free accepts null.
      EVP_MD_CTX_free(context);
      throw std::bad_alloc();
    }
  }
  ~State() { EVP_MD_CTX_free(context); }
  State(const State&) = delete;
  State& operator=(const State&) = delete;
};

Digest::Digest(DigestKind kind) : state_(std::make_unique<State>(kind)) {}
// The moves and the destructor are defined here because unique_ptr needs the complete State to
// delete it. A moved-from Digest has no state and may only be assigned to or destroyed.
Digest::Digest(Digest&&) noexcept = default;
Digest& Digest::operator=(Digest&&) noexcept = default;
Digest::~Digest() = default;

void Digest::update(std::string_view bytes) {
  // A digest in software cannot fail for a valid context; a failure here is a broken library.
  if (EVP_DigestUpdate(state_->context, bytes.data(), bytes.size()) != 1) throw std::bad_alloc();
}

std::string Digest::finish_hex() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // Finalizing ends the context's use, so it is initialized again with the same algorithm and the
  // next update begins a new digest.
  if (EVP_DigestFinal_ex(state_->context, digest, &length) != 1 ||
      EVP_DigestInit_ex(state_->context, state_->algorithm, nullptr) != 1) {
    throw std::bad_alloc();
  }
  return hex_lower(std::string_view(reinterpret_cast<const char*>(digest), length));
}

namespace {

// `name` ends the text of a file that is shorter than `limit`, when there is one to tell.
Outcome<std::optional<std::uint64_t>> feed_named(Digest& digest, int fd,
                                                 std::optional<std::uint64_t> limit,
                                                 const StopCheck& should_stop,
                                                 const std::string& name) {
  const std::unique_ptr<char[]> buffer(new char[kDigestBlockBytes]);
  std::uint64_t fed = 0;
  while (!limit || fed < *limit) {
    // Asked before every read, including a retry after EINTR. A stop is a success holding nullopt,
    // not an error, and leaves the bytes fed so far in the digest.
    if (should_stop && should_stop()) return std::optional<std::uint64_t>();
    std::size_t want = kDigestBlockBytes;
    // Never reads past the limit: with 600 KiB wanted and 512 KiB fed, the last request is for 88
    // KiB. Short reads are fine, since fed counts what arrived.
    if (limit && *limit - fed < want) want = static_cast<std::size_t>(*limit - fed);
    const ssize_t got = ::read(fd, buffer.get(), want);
    if (got < 0) {
      if (errno == EINTR) continue;
      return fail(AppError::io_errno(errno));
    }
    if (got == 0) {
      // End of file is an error only under a limit, because the loop would have ended already had
      // the limit been reached.
      if (limit) {
        std::string text = "file ended before " + std::to_string(*limit) + " bytes";
        if (!name.empty()) text += ": " + name;
        return fail(AppError::io_text(std::move(text)));
      }
      break;
    }
    digest.update(std::string_view(buffer.get(), static_cast<std::size_t>(got)));
    fed += static_cast<std::uint64_t>(got);
  }
  return std::optional<std::uint64_t>(fed);
}

}  // namespace

Outcome<std::optional<std::uint64_t>> feed_fd(Digest& digest, int fd,
                                              std::optional<std::uint64_t> limit,
                                              const StopCheck& should_stop) {
  return feed_named(digest, fd, limit, should_stop, {});
}

Outcome<std::optional<std::uint64_t>> feed_file(Digest& digest, const std::filesystem::path& path,
                                                std::optional<std::uint64_t> limit,
                                                const StopCheck& should_stop) {
  // Opened without a lock: another program may still read, write or remove the file meanwhile.
  Fd file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!file.valid()) return fail(AppError::io_errno(errno));
  return feed_named(digest, file.get(), limit, should_stop, path.string());
}

Outcome<std::string> digest_fd_hex(int fd, DigestKind kind) {
  Digest digest(kind);
  auto fed = feed_fd(digest, fd, std::nullopt);
  if (!fed) return fail(std::move(fed).error());
  return digest.finish_hex();
}

Outcome<std::string> digest_file_hex(const std::filesystem::path& path, DigestKind kind) {
  // Opened without O_NOFOLLOW, unlike feed_file, so a symbolic link is followed to the file it
  // names.
  Fd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.valid()) return fail(AppError::io_errno(errno));
  return digest_fd_hex(file.get(), kind);
}

Outcome<std::optional<std::string>> sha256_file_hex(const std::filesystem::path& path,
                                                    const StopCheck& should_stop) {
  Digest digest(DigestKind::sha256);
  auto fed = feed_file(digest, path, std::nullopt, should_stop);
  if (!fed) return fail(std::move(fed).error());
  // The outer check was for a failed read; this one is for a stop, after which the digest covers
  // only part of the file and must not be reported.
  if (!fed->has_value()) return std::optional<std::string>();
  return std::optional<std::string>(digest.finish_hex());
}

}  // namespace mavlet
