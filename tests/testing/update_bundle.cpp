/*
 * Builds what a self-update test downloads: a launcher patched to report a chosen version, a gzip
 * tarball around it and a minisign signature over the bytes. The usual path is standin_launcher(),
 * file_bytes(), standin_with_version(), release_tarball() and then minisign_sign(). Bundles are
 * passed along as strings in memory; signing goes through a scratch folder, because it runs the
 * minisign program, which has to be on the PATH. Failures are thrown as std::runtime_error.
 */
#include "testing/update_bundle.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <utility>

extern char** environ;

namespace mavlet::test {
namespace {

namespace fs = std::filesystem;

// Marker and field size must match the array in launcher_standin.cpp, whose main() skips the
// marker's 23 characters by number.
constexpr std::string_view kVersionMarker = "MAVLET-STANDIN-VERSION=";
constexpr std::size_t kVersionField = 64;  // the marker and the version, NUL-padded

struct ArchiveWriter {
  archive* writer = archive_write_new();
  ~ArchiveWriter() { archive_write_free(writer); }
};

// libarchive may have no error text, and there is no writer to ask when making one failed; a null
// is replaced by "" because it must not reach std::string.
void check(bool ok, archive* writer, const char* what) {
  if (!ok) {
    const char* why = writer ? archive_error_string(writer) : nullptr;
    throw std::runtime_error(std::string("tarball: ") + what + ": " + (why ? why : ""));
  }
}

// Runs a program with its output thrown away; true when it exits with 0.
bool run_quietly(const std::vector<std::string>& argv) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // Input is empty too, so a program that asks a question reads the end of file instead of
  // waiting.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  std::vector<char*> args;
  // The pointers lead into argv's strings, which outlive the call. The list has to end with a
  // null, and argv needs at least the program's name.
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns the error number itself, and 0 when the child was started.
  if (spawned != 0) return false;
  int status = 0;
  // A signal can interrupt the wait, so it is tried again; otherwise status would be read before
  // the child had ended.
  while (::waitpid(pid, &status, 0) < 0) {
  }
  // A child killed by a signal has no exit code and counts as a failure.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "mavlet-minisign-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~ScratchFolder() {
    // A destructor must not throw, so an error while removing is dropped.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

void write_bytes(const fs::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed open leaves the stream in a failed state, so this one check covers opening as well as
  // writing.
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace

// Writes the entries in the order given, passing paths and link targets on unchanged, so a test
// can also build archives with unusual contents. Only a File's bytes are stored; for the other
// kinds they are ignored.
std::string gzip_tarball(const std::vector<TarEntry>& entries) {
  ArchiveWriter out;
  check(out.writer != nullptr, nullptr, "no writer");
  check(archive_write_set_format_pax_restricted(out.writer) == ARCHIVE_OK, out.writer, "format");
  check(archive_write_add_filter_gzip(out.writer) == ARCHIVE_OK, out.writer, "gzip");
  // One block in memory that grows as needed; libarchive reports the bytes used.
  std::string buffer(1024 * 1024 + 64 * 1024, '\0');
  // libarchive writes into this fixed block and fails when it is full, so the room is reserved
  // before opening: 1,114,112 bytes, plus each entry's bytes and 1,024 more. Two entries of 10 and
  // 0 bytes give 1,116,170. The buffer must not be resized again until the archive is closed.
  for (const auto& e : entries) buffer.resize(buffer.size() + e.bytes.size() + 1024);
  size_t used = 0;
  check(archive_write_open_memory(out.writer, buffer.data(), buffer.size(), &used) == ARCHIVE_OK,
        out.writer, "open");
  for (const auto& e : entries) {
    std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(),
                                                                        &archive_entry_free);
    archive_entry_set_pathname(entry.get(), e.path.c_str());
    archive_entry_set_perm(entry.get(), e.mode);
    // A fixed time for each entry, so it does not depend on the clock.
    archive_entry_set_mtime(entry.get(), 1741507500, 0);
    switch (e.kind) {
      case TarEntry::Kind::File:
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        // The size goes into the header, so it has to be set before the header is written.
        archive_entry_set_size(entry.get(), static_cast<la_int64_t>(e.bytes.size()));
        break;
      case TarEntry::Kind::Folder:
        archive_entry_set_filetype(entry.get(), AE_IFDIR);
        break;
      case TarEntry::Kind::Symlink:
        archive_entry_set_filetype(entry.get(), AE_IFLNK);
        archive_entry_set_symlink(entry.get(), e.link_target.c_str());
        break;
      case TarEntry::Kind::Hardlink:
        // A hard link is a regular file entry that names its target and carries no data of its
        // own.
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_hardlink(entry.get(), e.link_target.c_str());
        break;
      case TarEntry::Kind::CharDevice:
        archive_entry_set_filetype(entry.get(), AE_IFCHR);
        archive_entry_set_rdev(entry.get(), makedev(1, 3));
        break;
      case TarEntry::Kind::Fifo:
        archive_entry_set_filetype(entry.get(), AE_IFIFO);
        break;
    }
    // Anything but ARCHIVE_OK throws, so a mere warning from libarchive stops the build too.
    check(archive_write_header(out.writer, entry.get()) == ARCHIVE_OK, out.writer, "header");
    if (e.kind == TarEntry::Kind::File && !e.bytes.empty()) {
      check(archive_write_data(out.writer, e.bytes.data(), e.bytes.size()) ==
                static_cast<la_ssize_t>(e.bytes.size()),
            out.writer, "data");
    }
  }
  // Closing flushes the compressor and writes the end of the archive; only then is used final and
  // the spare room can be cut off.
  check(archive_write_close(out.writer) == ARCHIVE_OK, out.writer, "close");
  buffer.resize(used);
  return buffer;
}

// One top folder holds everything, and folders come before their contents. The launcher alone
// among the files is executable; the icon's bytes are not a picture that can be decoded.
std::string release_tarball(const std::string& top, std::string_view launcher) {
  return gzip_tarball({
      {top + "/", TarEntry::Kind::Folder, "", "", 0755},
      {top + "/mavlet-launcher", TarEntry::Kind::File, std::string(launcher), "", 0755},
      {top + "/ir.mavlet.launcher.desktop", TarEntry::Kind::File,
       "[Desktop Entry]\nType=Application\nName=Mavlet Launcher\nExec=mavlet-launcher\n"
       "Icon=ir.mavlet.launcher\n",
       "", 0644},
      {top + "/icons/", TarEntry::Kind::Folder, "", "", 0755},
      {top + "/icons/128x128.png", TarEntry::Kind::File, "\x89PNG\r\n\x1A\n-a picture-", "", 0644},
  });
}

// The arguments go to the program without a shell, so a comment with spaces stays one argument.
// The signature is read before the scratch folder is removed on return. The secret key must need
// no password, as from minisign_new_key(), because the program gets no input.
std::string minisign_sign(const fs::path& secret_key, std::string_view bytes,
                          const std::string& trusted_comment, bool legacy) {
  ScratchFolder scratch;
  const fs::path message = scratch.path() / "bundle";
  const fs::path signature = scratch.path() / "bundle.minisig";
  write_bytes(message, bytes);
  std::vector<std::string> argv = {
      "minisign",         "-S", "-s",           secret_key.string(), "-m", message.string(), "-x",
      signature.string(), "-t", trusted_comment};
  // Selects minisign's older format, which signs the contents themselves instead of their hash.
  if (legacy) argv.push_back("-l");
  if (!run_quietly(argv)) throw std::runtime_error("minisign -S failed");
  return file_bytes(signature);
}

std::string minisign_new_key(const fs::path& folder) {
  fs::create_directories(folder);
  const fs::path public_file = folder / "minisign.pub";
  // -W makes a key without a password, and -f replaces a pair already in the folder, so a second
  // call there makes the earlier public key useless for new signatures.
  if (!run_quietly({"minisign", "-G", "-f", "-W", "-p", public_file.string(), "-s",
                    (folder / "minisign.key").string()})) {
    throw std::runtime_error("minisign -G failed");
  }
  return file_bytes(public_file);
}

std::filesystem::path standin_launcher() {
  return MAVLET_FIXTURE_STANDIN;
}

std::filesystem::path update_key_folder() {
  return MAVLET_FIXTURE_UPDATE_KEYS;
}

// Overwrites the version in place and keeps the length, so nothing else in the executable moves.
// For "2.0.0" the 41 bytes after the marker become those 5 characters and 36 NULs, which also
// wipes the rest of a longer old version.
std::string standin_with_version(std::string_view standin, std::string_view version) {
  const std::size_t at = standin.find(kVersionMarker);
  // With a second marker it would be unclear which field the program reads, so exactly one is
  // accepted.
  if (at == std::string_view::npos || standin.find(kVersionMarker, at + 1) != std::string::npos) {
    throw std::runtime_error("the stand-in launcher has no single version field");
  }
  // At least one NUL must remain to end the text: 40 characters make 63 bytes and fit, 41 make 64
  // and are refused.
  if (kVersionMarker.size() + version.size() >= kVersionField) {
    throw std::runtime_error("version too long for the stand-in");
  }
  std::string patched(standin);
  std::string field(kVersionField - kVersionMarker.size(), '\0');
  field.replace(0, version.size(), version);
  patched.replace(at + kVersionMarker.size(), field.size(), field);
  return patched;
}

std::string base64_text(std::string_view bytes) {
  // EVP_EncodeBlock also writes a closing NUL, hence the extra byte that the resize cuts off. Five
  // bytes need 4 * 2 + 1 = 9 and leave 8 characters; empty input leaves an empty string.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                     reinterpret_cast<const unsigned char*>(bytes.data()),
                                     static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(length));
  return out;
}

// Unlike read_file() in temp_dir.hpp, a file that cannot be opened throws, so no placeholder text
// can end up in a bundle. An empty file gives "".
std::string file_bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return std::move(bytes).str();
}

}  // namespace mavlet::test
