/*
 * Computes SHA-256 over bytes handed in piece by piece, and over files read in blocks. The file
 * functions build on each other: the shorter sha256_file_hex calls the one with a stop check,
 * which lets feed_file push the file into a fresh Sha256 and then takes the digest. An early stop
 * travels back as an empty optional inside a successful Outcome, apart from real errors.
 */
#include "downloads/file_hash.hpp"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <vector>

#include "lib/byte_text.hpp"

namespace mavlet {

struct Sha256::State {
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  State() {
    if (context == nullptr || EVP_DigestInit_ex(context, EVP_sha256(), nullptr) != 1) {
      throw std::bad_alloc();
    }
  }
  ~State() { EVP_MD_CTX_free(context); }
  State(const State&) = delete;
  State& operator=(const State&) = delete;
};

// The special members are defined here because unique_ptr needs the complete State to delete it. A
// moved-from Sha256 holds no state, so it must be assigned to before update or finish_hex is
// called.
Sha256::Sha256() : state_(std::make_unique<State>()) {}
Sha256::Sha256(Sha256&&) noexcept = default;
Sha256& Sha256::operator=(Sha256&&) noexcept = default;
Sha256::~Sha256() = default;

void Sha256::update(std::string_view bytes) {
  // SHA-256 in software cannot fail for a valid context; a failure here is a broken library.
  if (EVP_DigestUpdate(state_->context, bytes.data(), bytes.size()) != 1) throw std::bad_alloc();
}

std::string Sha256::finish_hex() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // Finalising ends the context's current message, so it is initialised again at once to let the
  // next update begin a new one.
  if (EVP_DigestFinal_ex(state_->context, digest, &length) != 1 ||
      EVP_DigestInit_ex(state_->context, EVP_sha256(), nullptr) != 1) {
    throw std::bad_alloc();
  }
  return hex_lower(std::string_view(reinterpret_cast<const char*>(digest), length));
}

namespace {

// Closes the descriptor on every return path of feed_file; a failed open leaves a negative fd and
// nothing to close.
struct FileHandle {
  int fd = -1;
  ~FileHandle() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

Outcome<std::optional<std::uint64_t>> feed_file(Sha256& digest, const std::filesystem::path& path,
                                                std::optional<std::uint64_t> limit,
                                                const StopCheck& should_stop) {
  // Opened without a lock: another program may still read, write or remove the file meanwhile.
  FileHandle file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0) return fail(AppError::io_errno(errno));
  std::vector<char> buffer(kHashBlockBytes);
  std::uint64_t fed = 0;
  // A limit of 0 still opens the file but reads nothing and never asks should_stop.
  while (!limit || fed < *limit) {
    if (should_stop && should_stop()) return std::optional<std::uint64_t>();
    std::size_t want = buffer.size();
    // With a limit of 524291, a full first read of 524288 bytes leaves 3, so the next read asks
    // for just 3.
    if (limit && *limit - fed < want) want = static_cast<std::size_t>(*limit - fed);
    const ssize_t got = ::read(file.fd, buffer.data(), want);
    if (got < 0) {
      // A signal interrupted the read before any data arrived; the retry asks should_stop again
      // first.
      if (errno == EINTR) continue;
      return fail(AppError::io_errno(errno));
    }
    if (got == 0) {
      if (limit)
        return fail(AppError::io_text("file ended before " + std::to_string(*limit) +
                                      " bytes: " + path.string()));
      break;
    }
    digest.update(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
    // A read may return less than asked, so progress counts the bytes received.
    fed += static_cast<std::uint64_t>(got);
  }
  return std::optional<std::uint64_t>(fed);
}

Outcome<std::optional<std::string>> sha256_file_hex(const std::filesystem::path& path,
                                                    const StopCheck& should_stop) {
  Sha256 digest;
  auto fed = feed_file(digest, path, std::nullopt, should_stop);
  if (!fed) return fail(std::move(fed).error());
  if (!fed->has_value()) return std::optional<std::string>();
  return std::optional<std::string>(digest.finish_hex());
}

Outcome<std::string> sha256_file_hex(const std::filesystem::path& path) {
  auto digest = sha256_file_hex(path, StopCheck{});
  if (!digest) return fail(std::move(digest).error());
  // An empty StopCheck can't end the read, so a successful result here holds a text and the second
  // dereference is valid.
  return std::move(**digest);
}

}  // namespace mavlet
