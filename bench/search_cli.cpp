// Runs one search with the window's default ticks and prints every row as
// "path<TAB>bytes<LF>": the search benchmark's stand-in for the window.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "core/search_run.h"
#include "core/search_text.h"

namespace {

constexpr std::size_t kDskMask = 5;  // the only built-in mask unticked by default

void WriteRow(std::string_view path, std::uint64_t bytes) {
  char tail[32];
  tail[0] = '\t';
  char* end = std::to_chars(tail + 1, tail + sizeof tail - 1, bytes).ptr;
  *end++ = '\n';
  std::fwrite(path.data(), 1, path.size(), stdout);
  std::fwrite(tail, 1, static_cast<std::size_t>(end - tail), stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: quillfen_search_cli ROOT\n", stderr);
    return 2;
  }
  static std::vector<char> buffer(1 << 20);
  std::setvbuf(stdout, buffer.data(), _IOFBF, buffer.size());

  const quillfen::SearchControls controls{
      [] { return false; },
      [] { return std::string(); },
      [](std::size_t index) { return index != kDskMask; },
      [] { return true; },
  };
  quillfen::RunSearch(quillfen::WithTrailingSeparator(argv[1]), controls, WriteRow, [] {});
  return std::fflush(stdout) == 0 ? 0 : 1;
}
