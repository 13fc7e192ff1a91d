#pragma once
// The "install.ini" entry of a pack: which archive entries go where into the game folder.
//
//   [Files]
//   Source: text\ui.txt; Dest: Data\Text\ui.txt
//   Source: fonts/main.ttf; DestDir: Fonts/
//   Source: video/intro.bik; DestDir: Movies; DestFile: intro_fa.bik
//
// Lines end at "\n" (a "\r" before it goes with the line end) and are trimmed of Unicode white
// space (a byte-order mark is not white space). "#" and ";" start comments; only a header that is
// exactly "[Files]" in any letter case opens the section, any other header closes it. In the
// section each line is parts split at ";", each part a key and a value split at its first ":".
// Keys (ASCII case-insensitive, trimmed): source, dest, destdir, destfile; others are ignored, and
// the last value of a repeated key counts. Values are trimmed, stripped of every double quote at
// either end, and "\" becomes "/". The parser judges no path: the install job does.

#include <string>
#include <string_view>
#include <vector>

#include "lib/app_error.hpp"

namespace mavlet {

struct IniFileEntry {
  std::string source;  // the archive entry, "/"-separated
  std::string dest;    // relative to the game folder, "/"-separated

  bool operator==(const IniFileEntry&) const = default;
};

// The entries in line order; "install.ini entry for {source} has no Dest/DestDir" for a line with
// a source but no destination, "install.ini has no [Files] entries" when nothing came out.
Outcome<std::vector<IniFileEntry>> parse_install_ini(std::string_view text);

}  // namespace mavlet
