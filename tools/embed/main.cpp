// mavlet-embed: writes the C++ tables of platform/embedded.hpp from the interface's build output
// folder, the application configuration and its icons. Runs at build time only; never part of the
// launcher.
//
//   mavlet-embed --config launcher.json --ui <folder> --icons-base <folder> --out embedded.cpp
//
// Every file of the interface folder is stored Brotli-compressed under "/" + its relative path;
// every script's SHA-256 is recorded as a content-security hash source; the icons named by the
// configuration are decoded to RGBA so the program needs no image decoder of its own.

#include <brotli/encode.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

// All four paths are required; `parse_options` returns only when none is empty.
struct Options {
  fs::path config;
  fs::path ui;
  fs::path icons_base;
  fs::path out;
};

// `rgba` holds width * height * 4 bytes, row after row with no padding between rows.
struct Image {
  std::string name;
  int width = 0;
  int height = 0;
  std::string rgba;
};

// Ends the run from any depth: `main` catches the exception, prints the text and returns 1.
[[noreturn]] void die(const std::string& text) {
  throw std::runtime_error(text);
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) die("cannot read " + path.string());
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

Options parse_options(int argc, char** argv) {
  Options options;
  // Arguments are taken in pairs, and a repeated flag keeps its last value. A required flag given
  // last without its value is not read, so its path stays empty and the usage text follows.
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string flag = argv[i];
    fs::path value = argv[i + 1];
    if (flag == "--config")
      options.config = value;
    else if (flag == "--ui")
      options.ui = value;
    else if (flag == "--icons-base")
      options.icons_base = value;
    else if (flag == "--out")
      options.out = value;
    else
      die("unknown option " + flag);
  }
  if (options.config.empty() || options.ui.empty() || options.icons_base.empty() ||
      options.out.empty()) {
    die("usage: mavlet-embed --config FILE --ui DIR --icons-base DIR --out FILE");
  }
  return options;
}

std::string brotli(const std::string& bytes) {
  // `size` is the buffer's capacity going into the encoder and the compressed length coming out.
  // Brotli reports 0 when it can give no bound, hence the fallback; a buffer too small makes the
  // compression fail, not overflow.
  size_t size = BrotliEncoderMaxCompressedSize(bytes.size());
  if (size == 0) size = bytes.size() + 1024;
  std::string out(size, '\0');
  const auto* in = reinterpret_cast<const uint8_t*>(bytes.data());
  auto* dst = reinterpret_cast<uint8_t*>(out.data());
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                             bytes.size(), in, &size, dst)) {
    die("brotli compression failed");
  }
  out.resize(size);
  return out;
}

// The single quotes are part of the source's syntax in a content security policy. A digest of 32
// bytes becomes 4 * ((32 + 2) / 3) = 44 Base64 characters between the prefix and the closing
// quote.
std::string sha256_source(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr)) {
    die("sha-256 failed");
  }
  // Sized for the longest digest OpenSSL has, plus the terminating zero that EVP_EncodeBlock
  // writes.
  unsigned char encoded[4 * ((EVP_MAX_MD_SIZE + 2) / 3) + 1];
  int encoded_length = EVP_EncodeBlock(encoded, digest, static_cast<int>(length));
  return "'sha256-" + std::string(reinterpret_cast<char*>(encoded), encoded_length) + "'";
}

Image decode_png(const fs::path& base, const std::string& name) {
  GError* error = nullptr;
  GdkPixbuf* loaded = gdk_pixbuf_new_from_file((base / name).c_str(), &error);
  if (loaded == nullptr) {
    // The message is copied out before the error that owns it is freed.
    std::string text = error != nullptr ? error->message : "unknown error";
    g_clear_error(&error);
    die("cannot decode " + name + ": " + text);
  }
  // This gives a new pixbuf with four channels whether or not the file had alpha, so the loaded
  // one can be released at once. FALSE means that no colour is turned transparent.
  GdkPixbuf* rgba = gdk_pixbuf_add_alpha(loaded, FALSE, 0, 0, 0);
  g_object_unref(loaded);
  Image image{name, gdk_pixbuf_get_width(rgba), gdk_pixbuf_get_height(rgba), {}};
  const guchar* pixels = gdk_pixbuf_read_pixels(rgba);
  int stride = gdk_pixbuf_get_rowstride(rgba);
  // Rows are copied one at a time because the stride may be longer than width * 4; the padding
  // must not reach `rgba`.
  for (int row = 0; row < image.height; ++row) {
    image.rgba.append(reinterpret_cast<const char*>(pixels) + static_cast<size_t>(row) * stride,
                      static_cast<size_t>(image.width) * 4);
  }
  g_object_unref(rgba);
  return image;
}

// A byte string as a C++ string literal: printable ASCII as itself, the rest as three-digit octal
// escapes (an octal escape never swallows a following digit, unlike a hex escape).
void write_literal(std::ostream& out, const std::string& bytes) {
  out << '"';
  // Counts the characters written on the current source line. The check comes before a byte is
  // written, so an escape is never split, and a line may reach 99 + 4 = 103 characters. The
  // compiler joins the adjacent literals again.
  size_t column = 0;
  for (unsigned char c : bytes) {
    if (column >= 100) {
      out << "\"\n    \"";
      column = 0;
    }
    // The question mark is escaped so that two in a row cannot begin a trigraph.
    if (c == '"' || c == '\\' || c == '?') {
      out << '\\' << c;
      column += 2;
    } else if (c >= 0x20 && c < 0x7f) {
      out << c;
      column += 1;
    } else {
      // Room for the backslash, three digits and the terminating zero: byte 10 becomes \012 and
      // byte 255 becomes \377.
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\%03o", c);
      out << escape;
      column += 4;
    }
  }
  out << '"';
}

std::string quoted(const std::string& text) {
  std::ostringstream out;
  write_literal(out, text);
  return out.str();
}

// The bridge modules come first among the hashes, in this order, so the policy reads the same
// whatever the bundler names the main script.
int script_rank(const std::string& key) {
  // Only the file name counts, not its folder, and a "-" or "." must follow the prefix:
  // "/assets/core-1a.js" ranks 0 and "/event.js" ranks 1, while "/corelib.js" ranks 2.
  std::string name = fs::path(key).filename().string();
  auto starts = [&](const char* prefix) {
    std::string p = prefix;
    return name.rfind(p + "-", 0) == 0 || name.rfind(p + ".", 0) == 0;
  };
  if (starts("core")) return 0;
  if (starts("event")) return 1;
  return 2;
}

int run(const Options& options) {
  nlohmann::json config = nlohmann::json::parse(read_file(options.config));
  // Checked up front, so a configuration lacking one of these fails the build before any output is
  // written.
  for (const char* key : {"window", "security", "icons", "origin", "identifier", "version"}) {
    if (!config.contains(key)) die(std::string("the configuration has no ") + key);
  }

  // The sorted map makes the output independent of the order in which the file system lists the
  // folder. It must not change between the loops below, which number its entries alike.
  std::map<std::string, std::string> files;  // key -> served bytes, in key order
  for (const auto& entry : fs::recursive_directory_iterator(options.ui)) {
    if (!entry.is_regular_file()) continue;
    std::string key = "/" + fs::relative(entry.path(), options.ui).generic_string();
    files[key] = read_file(entry.path());
  }
  if (!files.contains("/index.html")) die("the interface folder has no index.html");

  std::vector<std::pair<int, std::string>> scripts;
  for (const auto& [key, bytes] : files) {
    if (key.size() > 3 && key.ends_with(".js")) scripts.emplace_back(script_rank(key), key);
  }
  // Stable, so scripts of equal rank stay in key order.
  std::stable_sort(scripts.begin(), scripts.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });

  std::vector<Image> window_icons;
  for (const auto& name : config.at("icons").at("window")) {
    window_icons.push_back(decode_png(options.icons_base, name.get<std::string>()));
  }
  Image default_icon =
      decode_png(options.icons_base, config.at("icons").at("default").get<std::string>());

  std::ostringstream out;
  out << "// Generated by mavlet-embed from the interface's build output and config/; do not "
         "edit.\n"
         "#include \"platform/embedded.hpp\"\n\n"
         "namespace mavlet::embedded {\nnamespace {\n\n";
  // The array f0 belongs to the first key, f1 to the next; the kFiles loop restarts the count and
  // walks the same map, which pairs each key with its own array.
  int index = 0;
  for (const auto& [key, bytes] : files) {
    out << "// " << key << ", " << bytes.size() << " bytes served\n";
    out << "const unsigned char f" << index++ << "[] =\n    ";
    write_literal(out, brotli(bytes));
    out << ";\n\n";
  }
  auto write_image = [&](const std::string& id, const Image& image) {
    out << "// " << image.name << ", " << image.width << " by " << image.height << "\n";
    out << "const unsigned char " << id << "[] =\n    ";
    write_literal(out, image.rgba);
    out << ";\n\n";
  };
  for (size_t i = 0; i < window_icons.size(); ++i)
    write_image("w" + std::to_string(i), window_icons[i]);
  write_image("d0", default_icon);

  // The helper takes each length from the array's type, so no compressed size has to be written
  // out: 4 bytes of data make an array of 5 and a span of 4.
  out << "template <size_t N>\nstd::span<const unsigned char> bytes(const unsigned char (&a)[N]) "
         "{\n"
         "  return {a, N - 1};  // the literal's terminating zero is not part of the data\n}\n\n";
  out << "const StoredFile kFiles[] = {\n";
  index = 0;
  for (const auto& [key, bytes] : files) {
    // The number stored here is the size before compression; the span carries the compressed one.
    out << "    {" << quoted(key) << ", bytes(f" << index++ << "), " << bytes.size() << "},\n";
  }
  out << "};\n\nconst std::string_view kScriptHashes[] = {\n";
  for (const auto& [rank, key] : scripts)
    out << "    " << quoted(sha256_source(files[key])) << ",\n";
  // C++ has no arrays of length zero, so without scripts the table gets one empty element, which
  // `.first(0)` below hides from callers.
  if (scripts.empty()) out << "    {},\n";
  out << "};\n\nconst StoredImage kWindowIcons[] = {\n";
  for (size_t i = 0; i < window_icons.size(); ++i) {
    out << "    {" << quoted(window_icons[i].name) << ", " << window_icons[i].width << ", "
        << window_icons[i].height << ", bytes(w" << i << ")},\n";
  }
  out << "};\n\nconst char kConfig[] =\n    ";
  write_literal(out, config.dump());
  out << ";\n\n}  // namespace\n\n";
  // The accessors are written after the unnamed namespace closes, so other source files can link
  // to them while the tables stay private.
  out << "std::span<const StoredFile> files() { return kFiles; }\n";
  out << "std::span<const std::string_view> script_hashes() { return std::span(kScriptHashes)"
      << (scripts.empty() ? ".first(0)" : "") << "; }\n";
  out << "std::string_view config_json() { return {kConfig, sizeof kConfig - 1}; }\n";
  out << "std::span<const StoredImage> window_icons() { return kWindowIcons; }\n";
  out << "StoredImage default_icon() {\n  return {" << quoted(default_icon.name) << ", "
      << default_icon.width << ", " << default_icon.height << ", bytes(d0)};\n}\n\n";
  out << "}  // namespace mavlet::embedded\n";

  // Written whole and renamed, so an interrupted build never leaves half a table behind.
  fs::path partial = options.out;
  // The partial file sits beside the target, so the rename stays within one file system.
  partial += ".part";
  {
    // The inner block closes the stream, and so flushes it, before the rename.
    std::ofstream file(partial, std::ios::binary | std::ios::trunc);
    file << out.str();
    if (!file) die("cannot write " + partial.string());
  }
  fs::rename(partial, options.out);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    // Option parsing is inside the try as well, so a usage error ends with the same message form
    // and exit code.
    return run(parse_options(argc, argv));
  } catch (const std::exception& e) {
    std::cerr << "mavlet-embed: " << e.what() << "\n";
    return 1;
  }
}
