#include "lib/folder_name.hpp"

namespace mavlet {

bool is_file_name_part(std::string_view part) {
  // "\" and ":" are separators on Windows, where the same downloads folder layout is used; a NUL
  // byte would end the name early at the system call, so "p\0x" would reach the folder of "p".
  return part.find_first_of(std::string_view("/\\:\0", 4)) == std::string_view::npos;
}

bool is_folder_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && is_file_name_part(name);
}

}  // namespace mavlet
