#pragma once
// Temporary folders for the file tests, and a byte-for-byte picture of a folder tree to compare
// before and after.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace mavlet::test {

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Writes `bytes` to `path`, creating its folders.
void write_text(const std::filesystem::path& path, std::string_view bytes);
std::string read_text(const std::filesystem::path& path);

// Every entry below `root` by its relative path: "file {mode} {content}" ("file {content}"
// without modes), "folder" or "link {target}". A missing root gives the empty map.
using FolderPicture = std::map<std::string, std::string>;
FolderPicture picture_of(const std::filesystem::path& root, bool with_modes = true);

}  // namespace mavlet::test
