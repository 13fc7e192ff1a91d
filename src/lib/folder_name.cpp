#include "lib/folder_name.hpp"

namespace mavlet {

bool is_file_name_part(std::string_view part) {
  return part.find_first_of(std::string_view("/\\:\0", 4)) == std::string_view::npos;
}

bool is_folder_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && is_file_name_part(name);
}

}  // namespace mavlet
