#include "installer/product_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <system_error>

namespace mavlet {

Sys<ProductLock> try_lock_product(const std::filesystem::path& lock_path) {
  std::error_code made;
  std::filesystem::create_directories(lock_path.parent_path(), made);
  if (made) return fail(made.value());
  // A file of its own per open, so that two jobs of one process exclude each other as well.
  Fd file(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!file.valid()) return fail(errno);
  if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) return fail(errno);
  return ProductLock{std::move(file)};
}

AppError product_busy_error() {
  return AppError::install("نصب یا بازگردانی این محصول هنوز در جریان است؛ تا پایان آن صبر کنید.");
}

}  // namespace mavlet
