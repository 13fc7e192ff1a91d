#include "installer/pack_archive.hpp"

#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>

#include "lib/block_queue.hpp"
#include "lib/utf8.hpp"

namespace mavlet {
namespace {

// install.ini lists file names; anything near this size is no instructions file but a way to make
// the launcher hold a large entry in memory.
constexpr zip_uint64_t kInstallIniCap = 1024 * 1024;
constexpr std::size_t kBlock = 256 * 1024;
// Entries from this size on are written beside their reading (see extract_entry_to); below it a
// thread of its own would cost more than it saves, thousands of times over in a pack of small
// files.
constexpr zip_uint64_t kWriteBesideBytes = 8 * 1024 * 1024;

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

// The pack as libzip reads it: libzip asks for a few KiB at a time (and seeks before each
// request), which on a pack of gigabytes is hundreds of thousands of system calls; here they are
// served from one large buffer, refilled by one pread per block.
constexpr std::size_t kReadAhead = 1024 * 1024;

struct PackReader {
  Fd file;
  zip_uint64_t size = 0;
  zip_uint64_t offset = 0;
  zip_error_t error{};
  std::unique_ptr<char[]> buffer;
  zip_uint64_t buffer_start = 0;
  std::size_t buffer_length = 0;
};

// Reads at most `length` bytes at `offset` of the pack into `out`; -1 with errno on failure.
ssize_t read_at(int fd, char* out, std::size_t length, zip_uint64_t offset) {
  for (;;) {
    const ssize_t got = ::pread(fd, out, length, static_cast<off_t>(offset));
    if (got >= 0 || errno != EINTR) return got;
  }
}

zip_int64_t read_pack(void* userdata, void* data, zip_uint64_t length, zip_source_cmd_t command) {
  auto* reader = static_cast<PackReader*>(userdata);
  switch (command) {
    case ZIP_SOURCE_OPEN:
      reader->offset = 0;
      return 0;
    case ZIP_SOURCE_READ: {
      char* out = static_cast<char*>(data);
      const zip_uint64_t in_buffer_end = reader->buffer_start + reader->buffer_length;
      if (reader->offset < reader->buffer_start || reader->offset >= in_buffer_end) {
        if (length >= kReadAhead) {
          // A request as large as the buffer goes straight to the caller's memory.
          const ssize_t got = read_at(reader->file.get(), out, length, reader->offset);
          if (got < 0) {
            zip_error_set(&reader->error, ZIP_ER_READ, errno);
            return -1;
          }
          reader->offset += static_cast<zip_uint64_t>(got);
          return got;
        }
        if (!reader->buffer) reader->buffer.reset(new char[kReadAhead]);
        const ssize_t got =
            read_at(reader->file.get(), reader->buffer.get(), kReadAhead, reader->offset);
        if (got < 0) {
          zip_error_set(&reader->error, ZIP_ER_READ, errno);
          return -1;
        }
        reader->buffer_start = reader->offset;
        reader->buffer_length = static_cast<std::size_t>(got);
        if (got == 0) return 0;
      }
      const zip_uint64_t skip = reader->offset - reader->buffer_start;
      const std::size_t taken =
          static_cast<std::size_t>(std::min<zip_uint64_t>(length, reader->buffer_length - skip));
      std::memcpy(out, reader->buffer.get() + skip, taken);
      reader->offset += taken;
      return static_cast<zip_int64_t>(taken);
    }
    case ZIP_SOURCE_CLOSE:
      return 0;
    case ZIP_SOURCE_STAT: {
      auto* st = static_cast<zip_stat_t*>(data);
      zip_stat_init(st);
      st->size = reader->size;
      st->valid |= ZIP_STAT_SIZE;
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&reader->error, data, length);
    case ZIP_SOURCE_FREE:
      zip_error_fini(&reader->error);
      delete reader;
      return 0;
    case ZIP_SOURCE_SEEK: {
      const zip_int64_t to = zip_source_seek_compute_offset(reader->offset, reader->size, data,
                                                            length, &reader->error);
      if (to < 0) return -1;
      reader->offset = static_cast<zip_uint64_t>(to);
      return 0;
    }
    case ZIP_SOURCE_TELL:
      return static_cast<zip_int64_t>(reader->offset);
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(
          ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR,
          ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_SUPPORTS, -1);
    default:
      zip_error_set(&reader->error, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

}  // namespace

Outcome<PackArchive> open_pack_archive(Fd file) {
  struct stat st {};
  if (::fstat(file.get(), &st) != 0) return fail(AppError::io_errno(errno));
  auto* state = new PackReader;
  state->file = std::move(file);
  state->size = static_cast<zip_uint64_t>(st.st_size);
  zip_error_init(&state->error);
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_function_create(&read_pack, state, &error);
  if (source == nullptr) {
    zip_error_fini(&state->error);
    delete state;
    std::string detail = zip_error_strerror(&error);
    zip_error_fini(&error);
    return fail(AppError::install("bad pack archive: " + detail));
  }
  // From here the source owns the reader (and its descriptor), and the archive the source.
  zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
  if (archive == nullptr) {
    zip_source_free(source);
    const int code = zip_error_code_zip(&error);
    std::string detail = zip_error_strerror(&error);
    zip_error_fini(&error);
    if (code == ZIP_ER_EXISTS) {
      return fail(AppError::install("bad pack archive: an entry name occurs twice"));
    }
    return fail(AppError::install("bad pack archive: " + detail));
  }
  zip_error_fini(&error);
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
  zip_stat_t stat;
  zip_stat_init(&stat);
  const bool large =
      zip_stat_index(pack.archive.get(), static_cast<zip_uint64_t>(index), 0, &stat) == 0 &&
      (stat.valid & ZIP_STAT_SIZE) != 0 && stat.size >= kWriteBesideBytes;
  if (!large) {
    return read_entry(pack, index, label,
                      [out](std::string_view bytes) { return write_all(out, bytes); });
  }
  // A large file is written on a thread of its own while the next blocks are read, inflated and
  // checked, so that the two take the time of the slower rather than of both; and behind a small
  // window of the page cache, since nothing reads it back before the game does.
  std::optional<AppError> write_error;
  DropBehindWriter file(out);
  BlockQueue writer([&](std::string_view block) {
    auto written = file.write(block);
    if (!written) write_error = std::move(written).error();
    return written.ok();
  });
  auto read = read_entry(pack, index, label, [&](std::string_view bytes) -> Outcome<Done> {
    if (!writer.put(bytes)) return fail(AppError::io_text("the write stopped"));
    return Done{};
  });
  const bool all_written = writer.finish();
  if (!all_written && write_error) return fail(std::move(*write_error));
  if (!read) return read;
  if (!all_written) return fail(AppError::io_text(label + ": the write failed"));
  return Done{};
}

}  // namespace mavlet
