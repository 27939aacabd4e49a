#include "cli/help_text.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "cli/option_table.h"
#include "english_words.h"
#include "golden_file.h"

namespace quillfen {
namespace {

// The columns a line of UTF-8 takes on a terminal: two for the wide
// characters the help holds (CJK, full-width punctuation), one for others.
std::size_t Columns(std::string_view line) {
  std::size_t columns = 0;
  for (std::size_t i = 0; i < line.size();) {
    const auto lead = static_cast<unsigned char>(line[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length && i + k < line.size(); ++k) {
      code = code << 6 | (static_cast<unsigned char>(line[i + k]) & 0x3F);
    }
    const bool wide = (code >= 0x1100 && code <= 0x115F) || (code >= 0x2E80 && code <= 0xA4CF) ||
                      (code >= 0xAC00 && code <= 0xD7A3) || (code >= 0xF900 && code <= 0xFAFF) ||
                      (code >= 0xFE30 && code <= 0xFE4F) || (code >= 0xFF00 && code <= 0xFF60) ||
                      (code >= 0xFFE0 && code <= 0xFFE6);
    columns += wide ? 2 : 1;
    i += length;
  }
  return columns;
}

TEST(HelpText, TheVersionAndTheHelpAsItsGoldenFile) {
  EXPECT_EQ(VersionText(), "quillfen 1.0\n");
  // What `quillfen --help` prints: the window's use, then the runs without it.
  const std::string help = HelpText();
  EXPECT_TRUE(help.starts_with("用法：quillfen [FOLDER]\n"));
  EXPECT_EQ(help, testing::Golden("help.out", {}, help));
}

TEST(HelpText, EveryOptionIsToldOfInChineseWithinEightyColumns) {
  const std::string help = HelpText();
  // What stays as typed: the options' names and values, the placeholders,
  // the program, Qt's options, the names a JSON row holds, a code point, and
  // the names of a key, the signals and the program an example pipes to,
  // the words of a mask's conditions and of its evidence, and the presets an
  // example names.
  std::set<std::string> allowed = testing::OptionWords();
  allowed.insert({"quillfen", "FOLDER", "OPTIONS",  "NAME",  "platform", "style",   "file",     "JSON",     "path",
                  "bytes",    "folder", "true",     "files", "folders",  "mount",   "DCFF",     "Ctrl",     "SIGHUP",
                  "SIGTERM",  "xargs",  "CACHEDIR", "TAG",   "git",      "ignored", "evidence", "cachedir", "tag",
                  "marker",   "rust",   "node",     "Cargo", "toml",     "aux",     "tex"});
  EXPECT_EQ(testing::EnglishWords(help, allowed), std::vector<std::string>{});
  for (std::size_t start = 0; start < help.size();) {
    const std::size_t end = help.find('\n', start);
    const std::string_view line = std::string_view(help).substr(start, end - start);
    EXPECT_LE(Columns(line), 80U) << line;
    start = end + 1;
  }
  // Each option on a line of its own, or, without lines of its own (--desc),
  // told of in another's.
  for (const OptionSpec& entry : OptionTable()) {
    std::string usage(entry.name);
    if (!entry.shortName.empty()) usage = std::string(entry.shortName) + ", " + usage;
    if (entry.kind == OptionKind::kMode) usage = "quillfen " + usage;
    const std::string told = entry.help.empty() ? usage + " " : "\n  " + usage + " ";
    EXPECT_NE(help.find(told), std::string::npos) << entry.name;
  }
}

}  // namespace
}  // namespace quillfen
