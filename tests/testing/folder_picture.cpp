/*
 * Writes test files and turns a folder tree into a sorted map of text, so two states can be
 * compared with one equality check.
 */
#include "testing/folder_picture.hpp"

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace mavlet::test {

namespace fs = std::filesystem;

void write_text(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!file) throw std::runtime_error("cannot write " + path.string());
}

// The error_code overloads end the walk instead of throwing, which is how a missing root gives the
// empty map.
FolderPicture picture_of(const fs::path& root, bool with_modes) {
  FolderPicture picture;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(root, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    const std::string rel = fs::relative(it->path(), root).string();
    // Links are tested first because is_directory follows them and would report a link to a folder
    // as a folder.
    if (it->is_symlink()) {
      picture[rel] = "link " + fs::read_symlink(it->path()).string();
    } else if (it->is_directory()) {
      picture[rel] = "folder";
    } else {
      struct stat st {};
      ::lstat(it->path().c_str(), &st);
      char mode[8];
      // The mask drops the file type but keeps setuid, setgid and sticky beside the permissions,
      // so at most four octal digits are printed.
      std::snprintf(mode, sizeof mode, "%04o", st.st_mode & 07777);
      picture[rel] = with_modes ? std::string("file ") + mode + " " + read_file(it->path())
                                : "file " + read_file(it->path());
    }
  }
  return picture;
}

}  // namespace mavlet::test
