// The pack archive reader (libzip underneath) on any bytes: it opens them or says why not, reads
// install.ini, and extracts every entry within its declared size, without a crash or a leak.

#include <sys/mman.h>
#include <unistd.h>
#include <zip.h>

#include "fuzz/fuzz_check.hpp"
#include "installer/install_ini.hpp"
#include "installer/pack_archive.hpp"

namespace {

// An entry declared larger than this is left out: a zip bomb is refused by its CRC or size only
// after inflating all it claims, which would be the whole run.
constexpr zip_uint64_t kLargestEntry = 1 << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  mavlet::Fd file(::memfd_create("pack", MFD_CLOEXEC));
  MAVLET_FUZZ_CHECK(file.valid());
  MAVLET_FUZZ_CHECK(mavlet::write_all(file.get(), mavlet::fuzz::as_text(data, size)).ok());
  MAVLET_FUZZ_CHECK(::lseek(file.get(), 0, SEEK_SET) == 0);
  auto pack = mavlet::open_pack_archive(std::move(file));
  if (!pack) return 0;
  if (auto ini = mavlet::read_install_ini(*pack)) (void)mavlet::parse_install_ini(*ini);
  mavlet::Fd out(::memfd_create("entry", MFD_CLOEXEC));
  MAVLET_FUZZ_CHECK(out.valid());
  const zip_int64_t count = zip_get_num_entries(pack->archive.get(), 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(pack->archive.get(), static_cast<zip_uint64_t>(i), 0, &stat) != 0) continue;
    if ((stat.valid & ZIP_STAT_NAME) == 0 || (stat.valid & ZIP_STAT_SIZE) == 0) continue;
    if (stat.size > kLargestEntry) continue;
    MAVLET_FUZZ_CHECK(mavlet::has_entry(*pack, stat.name));
    MAVLET_FUZZ_CHECK(::ftruncate(out.get(), 0) == 0 && ::lseek(out.get(), 0, SEEK_SET) == 0);
    if (mavlet::extract_entry_to(*pack, stat.name, out.get())) {
      MAVLET_FUZZ_CHECK(::lseek(out.get(), 0, SEEK_CUR) == static_cast<off_t>(stat.size));
    }
  }
  return 0;
}
