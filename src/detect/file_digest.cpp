/*
 * Feeds a descriptor's bytes through OpenSSL's EVP interface and turns the result into hexadecimal
 * text. The path variant opens the file, hands the descriptor over and closes it whether or not
 * hashing succeeded; the descriptor variant leaves closing to its caller.
 */
#include "detect/file_digest.hpp"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

namespace mavlet {

Outcome<std::string> digest_fd_hex(int fd, DigestKind kind) {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                  &EVP_MD_CTX_free);
  const EVP_MD* algorithm = kind == DigestKind::md5 ? EVP_md5() : EVP_sha256();
  if (!context || EVP_DigestInit_ex(context.get(), algorithm, nullptr) != 1) {
    return fail(AppError::io_text("digest unavailable"));
  }
  constexpr std::size_t kBlock = 512 * 1024;
  const std::unique_ptr<unsigned char[]> block(new unsigned char[kBlock]);
  for (;;) {
    // A read may return fewer bytes than asked for, so only a count of zero ends the loop.
    const ssize_t got = ::read(fd, block.get(), kBlock);
    if (got < 0) {
      // A signal interrupted the call before any data arrived, so repeating it loses nothing.
      if (errno == EINTR) continue;
      return fail(AppError::io_errno(errno));
    }
    if (got == 0) break;
    EVP_DigestUpdate(context.get(), block.get(), static_cast<std::size_t>(got));
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_DigestFinal_ex(context.get(), digest, &size);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(size * 2);
  for (unsigned int i = 0; i < size; ++i) {
    // High half first: byte 0x9c becomes "9c".
    text += kHex[digest[i] >> 4];
    text += kHex[digest[i] & 0xf];
  }
  return text;
}

Outcome<std::string> digest_file_hex(const std::filesystem::path& path, DigestKind kind) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(AppError::io_errno(errno));
  auto digest = digest_fd_hex(fd, kind);
  ::close(fd);
  return digest;
}

}  // namespace mavlet
