/*
 * Checks parse_install_ini on literal texts. outcome() flattens a result or its error into one
 * string, so both tests compare plain text and a failing case shows what came out.
 */
#include "installer/install_ini.hpp"

#include <gtest/gtest.h>

namespace mavlet {
namespace {

// "source>dest" per entry, joined by "|", or the error's display text.
std::string outcome(std::string_view text) {
  auto entries = parse_install_ini(text);
  if (!entries) return entries.error().display();
  std::string out;
  for (const IniFileEntry& entry : *entries) {
    out += (out.empty() ? "" : "|") + entry.source + ">" + entry.dest;
  }
  return out;
}

// One text takes several paths at once: the lines before [Files] and under [Extras] are dropped,
// an empty DestDir puts readme.txt straight into the game folder, and a DestDir without a Source
// is skipped without an error.
TEST(InstallIniTest, WorkedExample) {
  const std::string text =
      "; localisation files\n"
      "Source: skipped.txt; Dest: skipped.txt\n"
      "[Files]\n"
      "Source: text\\ui.txt; Dest: Data\\Text\\ui.txt\n"
      "source: fonts/main.ttf; destdir: Fonts/\n"
      "Source: video/intro.bik; DestDir: Movies; DestFile: intro_fa.bik\n"
      "Source: readme.txt; DestDir:\n"
      "DestDir: Fonts\n"
      "[Extras]\n"
      "Source: extra.txt; Dest: extra.txt\n";
  EXPECT_EQ(outcome(text),
            "text/ui.txt>Data/Text/ui.txt|fonts/main.ttf>Fonts/main.ttf|"
            "video/intro.bik>Movies/intro_fa.bik|readme.txt>readme.txt");
}

TEST(InstallIniTest, Cases) {
  const std::string none = "install error: install.ini has no [Files] entries";
  // The expected text is what the parser yields, installable or not: "/a" and an empty destination
  // pass here, and the install job refuses them. A lone "\r" is no line end, so "[Files]\rSource:
  // a; Dest: b\r" is one line that starts with "[" but is not the header, and the section stays
  // closed. A byte-order mark before the header also keeps it closed, as the line then does not
  // start with "[".
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"[Files]\r\nSource: a; Dest: b\r\n", "a>b"},
      {"[files]\nSource: a; Dest: b", "a>b"},
      {"  [FILES]  \n\t Source : a ; Dest : b \u00a0\n", "a>b"},
      {"[Files] ; comment\nSource: a; Dest: b\n", none},
      {"[ Files ]\nSource: a; Dest: b\n", none},
      {"\xEF\xBB\xBF[Files]\nSource: a; Dest: b\n", none},
      {"[Files]\rSource: a; Dest: b\r", none},
      {"[Files]\nSource: a; Dest: b\n[Other]\nSource: x; Dest: y\n[Files]\nSource: c; Dest: d\n",
       "a>b|c>d"},
      {"[Files]\n# Source: a; Dest: b\n; Source: c; Dest: d\nSource: e; Dest: f\n", "e>f"},
      {"[Files]\nSource: \"  spaced  \"; Dest: \"\"x\"y\"\"\n", "  spaced  >x\"y"},
      {"[Files]\nSource: a; Dest: C:\\Games\\x\n", "a>C:/Games/x"},
      {"[Files]\nSource: a; DestDir: /\n", "a>/a"},
      {"[Files]\nSource: dir/a.txt; DestDir: Fonts//\n", "dir/a.txt>Fonts/a.txt"},
      {"[Files]\nSource: a; DestDir: Fonts; DestFile:\n", "a>Fonts/"},
      {"[Files]\nSource: a; DestDir:; DestFile:\n", "a>"},
      {"[Files]\nSource: dir/; DestDir: Fonts\n", "dir/>Fonts/"},
      {"[Files]\nSource: a; Dest: b; DestDir: c\n", "a>b"},
      {"[Files]\nSource: a; Dest:\n", "a>"},
      {"[Files]\nSource:; Dest: b\n", ">b"},
      {"[Files]\nSource: a; Dest: b; trailing remark\n", "a>b"},
      {"[Files]\nSource: a; Dest: b; note: whatever\n", "a>b"},
      {"[Files]\nSource: a; Source: z; Dest: b; DEST: c\n", "z>c"},
      {"[Files]\nSource: a:b; Dest: c\n", "a:b>c"},
      {"[Files]\nDestDir: Fonts\n", none},
      {"", none},
      {"Source: a; Dest: b\n", none},
      {"[Files]\nSource: \"a\\b\"\n",
       "install error: install.ini entry for a/b has no Dest/DestDir"},
      {"[Files]\nSource: a; Dest: b\nSource: c; DestFile: d\n",
       "install error: install.ini entry for c has no Dest/DestDir"},
  };
  for (const auto& [text, expected] : cases) {
    // The input is printed on failure, as the cases have no names.
    EXPECT_EQ(outcome(text), expected) << text;
  }
}

}  // namespace
}  // namespace mavlet
