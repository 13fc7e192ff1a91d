/*
 * Recognises an update bundle by its first bytes, checks that a launcher's ELF header fits this
 * build, and unpacks a tarball into a folder. unpack_tarball makes one pass over the archive: it
 * vets an entry's type and path, makes the folders on the way, then copies the data before it asks
 * for the next header. Running counts of entries and bytes are held against the limits throughout.
 * Faults come back as text meant for a message, and the first one ends the work.
 */
#include "updater/bundle.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "lib/build_arch.hpp"
#include "lib/file_io.hpp"

namespace mavlet {
namespace {

namespace fs = std::filesystem;

// The bytes B7 00 give 0x00B7. Without the casts to unsigned char, a signed B7 would widen to a
// negative number and give 0xFFB7. The caller makes sure that at + 1 lies inside `bytes`.
std::uint16_t little_endian_16(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                    (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

std::string system_text(int error) {
  return std::strerror(error);
}

// Lets unique_ptr free the reader on each of the many early returns in unpack_tarball.
struct ArchiveFree {
  void operator()(archive* reader) const { archive_read_free(reader); }
};

// Makes the folder `path` unless it is one already; anything else in its place is a fault.
Result<Done, std::string> ensure_folder(const fs::path& path, const std::string& name) {
  if (::mkdir(path.c_str(), 0755) == 0) return Done{};
  // Saved at once, because the lstat below may overwrite errno. A folder that already exists is
  // the normal case, as entries share their parents; lstat does not follow links, so a link to a
  // folder does not pass as one.
  const int error = errno;
  struct stat info {};
  if (error == EEXIST && ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return Done{};
  if (error == EEXIST) return fail("the tarball names " + name + " both as a file and a folder");
  return fail("cannot make " + name + ": " + system_text(error));
}

// The first `count` segments as a path for messages: a, b, c with a count of 2 gives "a/b".
std::string joined(const std::vector<std::string>& segments, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += (i ? "/" : "") + segments[i];
  return text;
}

}  // namespace

BundleKind bundle_kind(std::string_view bytes) {
  if (bytes.starts_with("\x1F\x8B")) return BundleKind::Tarball;
  // The literal is split because E is a hex digit: written in one piece, the escape would run on
  // as \x7FE.
  if (bytes.starts_with("\x7F"
                        "ELF")) {
    return BundleKind::Executable;
  }
  return BundleKind::Unknown;
}

// The size test comes first, since the last field read lies at bytes 18 and 19 and so needs 20
// bytes. Each later index relies on it.
Result<Done, std::string> check_executable_header(std::string_view header) {
  // e_ident (16 bytes), then e_type and e_machine as 16-bit numbers in the file's byte order.
  if (header.size() < 20 || !header.starts_with("\x7F"
                                                "ELF")) {
    return fail(std::string("the new launcher is not an ELF executable"));
  }
  // Taken from the pointer size of this build: 8 bytes expects class 2, otherwise 1.
  const int word_class = sizeof(void*) == 8 ? 2 : 1;  // ELFCLASS64, ELFCLASS32
  if (header[4] != word_class) {
    return fail("the new launcher is not a " + std::to_string(sizeof(void*) * 8) + "-bit program");
  }
  // Has to be settled before the two 16-bit fields below, which are read as little-endian.
  if (header[5] != 1) return fail(std::string("the new launcher is not a little-endian program"));
  const std::uint16_t type = little_endian_16(header, 16);
  if (type != 2 && type != 3) return fail(std::string("the new launcher is not an executable"));
  if (little_endian_16(header, 18) != kBuildElfMachine) {
    return fail("the new launcher is not built for " + std::string(kBuildArch));
  }
  return Done{};
}

// For example "./a//b/" gives a and b, and "./" gives an empty list, which is a success the caller
// must handle. A path such as "a/../b" is refused and not resolved, even though it would stay
// inside.
Result<std::vector<std::string>, std::string> entry_segments(std::string_view path) {
  if (path.empty()) return fail(std::string("an entry of the tarball has no name"));
  if (path.front() == '/') return fail("the tarball holds an absolute path: " + std::string(path));
  std::vector<std::string> segments;
  std::size_t start = 0;
  // With <= a path that ends in "/" gets one last round at start == size, where substr yields an
  // empty segment that is dropped.
  while (start <= path.size()) {
    const std::size_t slash = path.find('/', start);
    const std::string_view segment = path.substr(
        start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (segment == "..") {
      return fail("the tarball holds a path that leaves its folder: " + std::string(path));
    }
    // The system calls take C strings, which end at a zero byte, so the name made on disk would
    // differ from the one checked.
    if (segment.find('\0') != std::string_view::npos) {
      return fail(std::string("an entry name of the tarball holds a zero byte"));
    }
    if (!segment.empty() && segment != ".") segments.emplace_back(segment);
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return segments;
}

Result<std::string, std::string> unpack_tarball(std::string_view bytes, const fs::path& into,
                                                const UnpackLimits& limits) {
  std::unique_ptr<archive, ArchiveFree> reader(archive_read_new());
  if (!reader) return fail(std::string("cannot read the tarball: out of memory"));
  // gzip and tar only: the bundle's one form, so that no other format's reader is ever reached by
  // what a server sends.
  archive_read_support_filter_gzip(reader.get());
  archive_read_support_format_tar(reader.get());
  if (archive_read_open_memory(reader.get(), bytes.data(), bytes.size()) != ARCHIVE_OK) {
    return fail("the tarball is damaged: " + std::string(archive_error_string(reader.get())));
  }
  const auto damaged = [&reader] {
    const char* text = archive_error_string(reader.get());
    return fail("the tarball is damaged: " + std::string(text ? text : "unknown fault"));
  };

  // `top` stays empty until the first entry with a name. `unpacked` never passes limits.max_bytes,
  // which keeps the subtractions below from wrapping around.
  std::string top;
  std::uint64_t entries = 0;
  std::uint64_t unpacked = 0;
  std::vector<char> block(64 * 1024);
  const std::string cap_text =
      "the tarball unpacks to more than " + std::to_string(limits.max_bytes) + " bytes";
  while (true) {
    archive_entry* entry = nullptr;
    const int next = archive_read_next_header(reader.get(), &entry);
    if (next == ARCHIVE_EOF) break;
    // Even a libarchive warning stops the unpacking here, as it is neither OK nor the end of the
    // archive.
    if (next != ARCHIVE_OK) return damaged();
    // Counted before any entry is skipped, so "./" and plain folders use up the limit too.
    if (++entries > limits.max_entries) {
      return fail("the tarball holds more than " + std::to_string(limits.max_entries) + " entries");
    }
    const char* raw_path = archive_entry_pathname(entry);
    if (raw_path == nullptr)
      return fail(std::string("an entry name of the tarball cannot be read"));
    const std::string path = raw_path;
    const mode_t type = archive_entry_filetype(entry);
    // A hard link in a tar archive can be reported with the type of a regular file, so the type
    // alone would let it through.
    const bool linked =
        archive_entry_hardlink(entry) != nullptr || archive_entry_symlink(entry) != nullptr;
    if (linked || (type != AE_IFREG && type != AE_IFDIR)) {
      return fail("the tarball holds a link or special file: " + path);
    }
    auto segments = entry_segments(path);
    if (!segments) return fail(std::move(segments).error());
    if (segments->empty()) {
      // "./" itself: the folder the tarball was made in.
      if (type == AE_IFDIR) continue;
      return fail("the tarball holds a file without a name: " + path);
    }
    if (top.empty()) top = segments->front();
    if (segments->front() != top) {
      return fail("the tarball holds more than one top-level folder: " + top + ", " +
                  segments->front());
    }
    // Past this check a file has at least two segments, so its top-level folder is among those
    // made below.
    if (segments->size() == 1 && type != AE_IFDIR) {
      return fail("the tarball holds a file at its top: " + path);
    }

    // Every folder on the way, made on demand: tarballs need not list them.
    fs::path target = into;
    // The file a/b/c needs the folders a and a/b; the folder a/b/c needs all three.
    const std::size_t folders = type == AE_IFDIR ? segments->size() : segments->size() - 1;
    for (std::size_t i = 0; i < folders; ++i) {
      target /= (*segments)[i];
      if (auto made = ensure_folder(target, joined(*segments, i + 1)); !made) {
        return fail(std::move(made).error());
      }
    }
    if (type == AE_IFDIR) continue;

    // An early refusal before the file is created. Compared with what is left, since a sum could
    // overflow: with a limit of 100 and 70 unpacked, a declared 30 passes and 31 does not.
    if (archive_entry_size_is_set(entry) &&
        static_cast<std::uint64_t>(archive_entry_size(entry)) > limits.max_bytes - unpacked) {
      return fail(cap_text);
    }
    target /= segments->back();
    // O_EXCL: a name given twice is refused instead of overwriting what the first entry wrote;
    // O_NOFOLLOW: nothing in the fresh folder can be a link, but a link must never be written
    // through all the same.
    const mode_t mode = archive_entry_perm(entry) & 0777;
    Fd out(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (!out.valid()) {
      const int error = errno;
      // A folder already made at this path also gives EEXIST and so the same message.
      if (error == EEXIST) return fail("the tarball names " + path + " twice");
      return fail("cannot write " + path + ": " + system_text(error));
    }
    while (true) {
      const la_ssize_t got = archive_read_data(reader.get(), block.data(), block.size());
      if (got < 0) return damaged();
      if (got == 0) break;
      const auto length = static_cast<std::uint64_t>(got);
      // The real data is counted as well, because an entry need not declare its size. The check
      // stands before the write, so no more than max_bytes reach the disk.
      if (length > limits.max_bytes - unpacked) return fail(cap_text);
      unpacked += length;
      if (!write_all(out.get(), std::string_view(block.data(), static_cast<std::size_t>(length)))) {
        return fail("cannot write " + path + ": " + system_text(errno));
      }
    }
  }
  // An archive that holds nothing but "./" also ends up here.
  if (top.empty()) return fail(std::string("the tarball is empty"));
  return top;
}

}  // namespace mavlet
