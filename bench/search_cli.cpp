// Runs one search with the window's default ticks and prints every row as
// "path<TAB>bytes<LF>": the search benchmark's stand-in for the window.
// An optional second argument sets the number of walk threads.
#include <atomic>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/search_run.h"
#include "core/start_folder.h"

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
  if (argc != 2 && argc != 3) {
    std::fputs("usage: quillfen_search_cli ROOT [THREADS]\n", stderr);
    return 2;
  }
  static std::vector<char> buffer(1 << 20);
  std::setvbuf(stdout, buffer.data(), _IOFBF, buffer.size());

  quillfen::SearchRequest request;
  request.startFolder = quillfen::WithTrailingSeparator(argv[1]);
  quillfen::LiveSearchOptions options;
  for (std::size_t i = 0; i < options.builtInTicked.size(); ++i) options.builtInTicked[i] = i != kDskMask;
  quillfen::WalkSettings walk;
  if (argc == 3) walk.threads = static_cast<unsigned>(std::atoi(argv[2]));
  const std::atomic<bool> never{false};
  const quillfen::SearchOutcome outcome = quillfen::RunSearch(request, options, never, never, {}, walk);
  for (const quillfen::ResultRow& row : outcome.rows.rows) WriteRow(row.Path(), row.bytes);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
