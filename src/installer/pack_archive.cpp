#include "installer/pack_archive.hpp"

#include <unistd.h>
#include <zip.h>

#include <functional>

#include "commands/unicode_text.hpp"

namespace mavlet {
namespace {

// install.ini lists file names; anything near this size is no instructions file but a way to make
// the launcher hold a large entry in memory.
constexpr zip_uint64_t kInstallIniCap = 1024 * 1024;
constexpr std::size_t kBlock = 256 * 1024;

using Sink = std::function<Outcome<Done>(std::string_view)>;

zip_int64_t locate(const PackArchive& pack, std::string_view name) {
  return zip_name_locate(pack.archive.get(), std::string(name).c_str(), ZIP_FL_ENC_RAW);
}

// Streams entry `index` into `sink`; the error texts begin with `label`.
Outcome<Done> read_entry(PackArchive& pack, zip_int64_t index, const std::string& label,
                         const Sink& sink) {
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(pack.archive.get(), static_cast<zip_uint64_t>(index), 0, &stat) != 0 ||
      (stat.valid & ZIP_STAT_SIZE) == 0) {
    return fail(AppError::io_text(label + ": " + zip_strerror(pack.archive.get())));
  }
  const zip_uint64_t declared = stat.size;
  std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(
      zip_fopen_index(pack.archive.get(), static_cast<zip_uint64_t>(index), 0), &zip_fclose);
  if (!file) return fail(AppError::install(label + ": " + zip_strerror(pack.archive.get())));

  if (!pack.block) pack.block.reset(new char[kBlock]);
  char* const block = pack.block.get();
  zip_uint64_t total = 0;
  for (;;) {
    // One byte more than is left: data beyond the declared size shows up instead of being
    // trusted, since libzip inflates a deflated entry as far as its stream goes.
    const zip_uint64_t wanted = std::min<zip_uint64_t>(kBlock, declared - total + 1);
    const zip_int64_t got = zip_fread(file.get(), block, wanted);
    if (got < 0) return fail(AppError::io_text(label + ": " + zip_file_strerror(file.get())));
    if (got == 0) break;
    total += static_cast<zip_uint64_t>(got);
    if (total > declared) {
      return fail(AppError::io_text(label + ": entry holds more than its declared size"));
    }
    if (auto taken = sink(std::string_view(block, static_cast<std::size_t>(got))); !taken) {
      return taken;
    }
  }
  // libzip checks the CRC-32 when the data ends (a mismatch is the failed read above).
  if (total != declared) {
    return fail(AppError::io_text(label + ": entry is shorter than its declared size"));
  }
  return Done{};
}

}  // namespace

Outcome<PackArchive> open_pack_archive(Fd file) {
  if (::lseek(file.get(), 0, SEEK_SET) != 0) return fail(AppError::io_errno(errno));
  int code = 0;
  zip_t* archive = zip_fdopen(file.get(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
  if (archive == nullptr) {
    if (code == ZIP_ER_EXISTS) {
      return fail(AppError::install("bad pack archive: an entry name occurs twice"));
    }
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string detail = zip_error_strerror(&error);
    zip_error_fini(&error);
    return fail(AppError::install("bad pack archive: " + detail));
  }
  file.release();  // closed by the archive
  PackArchive pack;
  pack.archive = std::unique_ptr<zip, void (*)(zip*)>(archive, &zip_discard);
  return pack;
}

bool has_entry(const PackArchive& pack, std::string_view name) {
  return locate(pack, name) >= 0;
}

Outcome<std::string> read_install_ini(PackArchive& pack) {
  const zip_int64_t index = locate(pack, "install.ini");
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (index < 0) return fail(AppError::install("pack has no install.ini"));
  if (zip_stat_index(pack.archive.get(), static_cast<zip_uint64_t>(index), 0, &stat) == 0 &&
      (stat.valid & ZIP_STAT_SIZE) != 0 && stat.size > kInstallIniCap) {
    return fail(AppError::install("install.ini is larger than 1 MiB"));
  }
  std::string text;
  auto read = read_entry(pack, index, "read install.ini", [&](std::string_view bytes) {
    text.append(bytes);
    return Outcome<Done>(Done{});
  });
  if (!read) {
    if (read.error().kind() == AppError::Kind::Install) {
      return fail(AppError::install("pack has no install.ini"));
    }
    return fail(std::move(read).error());
  }
  if (!is_valid_utf8(text)) return fail(AppError::io_text("install.ini is not valid UTF-8"));
  return text;
}

Outcome<Done> extract_entry_to(PackArchive& pack, std::string_view source, int out) {
  const std::string label = "read " + std::string(source);
  const zip_int64_t index = locate(pack, source);
  if (index < 0) return fail(AppError::install(label + ": " + zip_strerror(pack.archive.get())));
  return read_entry(pack, index, label,
                    [out](std::string_view bytes) { return write_all(out, bytes); });
}

}  // namespace mavlet
