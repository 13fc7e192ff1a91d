// The reader of a pack's install.ini: any text gives entries or an error, and every entry it
// gives has a source and a destination that the path rule then judges without trouble.

#include "installer/install_ini.hpp"
#include "detect/path_safety.hpp"
#include "fuzz/fuzz_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto entries = mavlet::parse_install_ini(mavlet::fuzz::as_text(data, size));
  if (!entries) return 0;
  MAVLET_FUZZ_CHECK(!entries->empty());
  for (const mavlet::IniFileEntry& entry : *entries) {
    for (const std::string& path : {entry.source, entry.dest}) {
      auto normal = mavlet::normalize_pack_path(path);
      if (normal) MAVLET_FUZZ_CHECK(mavlet::is_normal_pack_path(*normal));
    }
  }
  return 0;
}
