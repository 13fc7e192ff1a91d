/*
 * Gives lock failures the form of installer errors: an Install error for a product already being
 * worked on, an Io error with the errno for a game folder.
 */
#include "installer/product_lock.hpp"

#include "installer/install_paths.hpp"

namespace mavlet {

AppError product_busy_error() {
  return AppError::install("نصب یا بازگردانی این محصول هنوز در جریان است؛ تا پایان آن صبر کنید.");
}

Outcome<FileLock> lock_game_folder(const std::filesystem::path& data,
                                   const std::filesystem::path& canonical_game) {
  auto lock = wait_for_lock_file(game_folder_lock_file(data, canonical_game));
  if (!lock) return fail(AppError::io_errno(lock.error()));
  return std::move(lock).value();
}

}  // namespace mavlet
