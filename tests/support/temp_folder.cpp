/*
 * Makes a uniquely named folder for a test, fills and reads files in it, and turns a whole tree
 * into a map that can be compared with ==. Failing to make the folder or to write a file throws,
 * so a test stops at its setup instead of going on with nothing to check. Tree walks and the
 * cleanup take error codes instead and end quietly.
 */
#include "support/temp_folder.hpp"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace mavlet::test {

namespace fs = std::filesystem;

TempFolder::TempFolder() {
  std::string pattern = (fs::temp_directory_path() / "mavlet-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // Tests take away permissions to make writes fail; give them back so everything can go.
  for (auto it = fs::recursive_directory_iterator(path_, ignored);
       !ignored && it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    // Changing permissions follows symbolic links, so links are passed over; otherwise a link's
    // target, perhaps outside the folder, would be changed.
    if (!it->is_symlink())
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(path_, ignored);
}

void write_text(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!file) throw std::runtime_error("cannot write " + path.string());
}

std::string read_text(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream out;
  out << file.rdbuf();
  return out.str();
}

FolderPicture picture_of(const fs::path& root, bool with_modes) {
  FolderPicture picture;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(root, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    // Keys are relative to the root, so equal trees under different roots give equal pictures.
    const std::string rel = fs::relative(it->path(), root).string();
    if (it->is_symlink()) {
      picture[rel] = "link " + fs::read_symlink(it->path()).string();
    } else if (it->is_directory()) {
      picture[rel] = "folder";
    } else {
      struct stat st {};
      ::lstat(it->path().c_str(), &st);
      char mode[8];
      // The mask drops the file type bits: 0100644 becomes "0644".
      std::snprintf(mode, sizeof mode, "%04o", st.st_mode & 07777);
      picture[rel] = with_modes ? std::string("file ") + mode + " " + read_text(it->path())
                                : "file " + read_text(it->path());
    }
  }
  return picture;
}

}  // namespace mavlet::test
