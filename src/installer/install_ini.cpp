/*
 * Turns the text of an install.ini into source and destination pairs. parse_install_ini cuts the
 * text into lines and remembers whether the last header was [Files]; a line there goes through
 * read_parts, which gathers its known keys after clean_value has normalised the values. The
 * destination then comes from Dest, or else from DestDir with a file name. A line with a source
 * but no destination ends the parse with an error, so a partial list is not returned.
 */
#include "installer/install_ini.hpp"

#include <optional>

#include "lib/ascii.hpp"
#include "lib/utf8.hpp"

namespace mavlet {
namespace {

// White space goes before the quotes and is not trimmed again, so blanks inside quotes survive as
// part of the name.
std::string clean_value(std::string_view raw) {
  std::string_view value = trim_white_space(raw);
  while (!value.empty() && value.front() == '"') value.remove_prefix(1);
  while (!value.empty() && value.back() == '"') value.remove_suffix(1);
  std::string out(value);
  for (char& c : out) {
    if (c == '\\') c = '/';
  }
  return out;
}

// Unset means the key was absent; a key with an empty value is set to "", so "Dest:" still counts
// as a destination.
struct LineRecord {
  std::optional<std::string> source, dest, destdir, destfile;
};

LineRecord read_parts(std::string_view line) {
  LineRecord record;
  while (true) {
    const std::size_t semicolon = line.find(';');
    const std::string_view part = line.substr(0, semicolon);
    if (const std::size_t colon = part.find(':'); colon != std::string_view::npos) {
      const std::string_view key = trim_white_space(part.substr(0, colon));
      std::string value = clean_value(part.substr(colon + 1));
      if (ascii_iequals(key, "source")) {
        record.source = std::move(value);
      } else if (ascii_iequals(key, "dest")) {
        record.dest = std::move(value);
      } else if (ascii_iequals(key, "destdir")) {
        record.destdir = std::move(value);
      } else if (ascii_iequals(key, "destfile")) {
        record.destfile = std::move(value);
      }
    }
    if (semicolon == std::string_view::npos) break;
    line.remove_prefix(semicolon + 1);
  }
  return record;
}

}  // namespace

Outcome<std::vector<IniFileEntry>> parse_install_ini(std::string_view text) {
  std::vector<IniFileEntry> entries;
  bool in_files = false;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = trim_white_space(line);
    if (line.empty() || line.front() == '#' || line.front() == ';') continue;
    if (line.front() == '[') {
      in_files = ascii_iequals(line, "[Files]");
      continue;
    }
    if (!in_files) continue;

    LineRecord record = read_parts(line);
    if (!record.source) continue;
    // Dest wins when a line has DestDir too.
    if (record.dest) {
      entries.push_back({std::move(*record.source), std::move(*record.dest)});
    } else if (record.destdir) {
      std::string name;
      if (record.destfile) {
        name = std::move(*record.destfile);
      } else {
        // clean_value has already turned "\" into "/", so one separator is enough; "dir/" leaves
        // an empty name.
        const std::size_t slash = record.source->rfind('/');
        name = slash == std::string::npos ? *record.source : record.source->substr(slash + 1);
      }
      // A destdir of "/" alone keeps its separator: "/name", which the install job refuses.
      std::string dest = std::move(name);
      if (std::string dir = std::move(*record.destdir); !dir.empty()) {
        while (!dir.empty() && dir.back() == '/') dir.pop_back();
        dest = dir + "/" + dest;
      }
      entries.push_back({std::move(*record.source), std::move(dest)});
    } else {
      return fail(
          AppError::install("install.ini entry for " + *record.source + " has no Dest/DestDir"));
    }
  }
  if (entries.empty()) return fail(AppError::install("install.ini has no [Files] entries"));
  return entries;
}

}  // namespace mavlet
