// A trash pass that is killed midway, as a user's kill or a power cut would
// end it, for the recovery's tests (removal_recovery_test.cpp), which run
// it as a child process:
//   killed_trash_pass STATE-FOLDER START-FOLDER K PATH...
// START-FOLDER ends with '/'; each PATH lies below it (a folder row's ends
// with '/'). The pass keeps its journal in STATE-FOLDER and announces every
// PATH; as the (K+1)th item is about to go to the bin, the process ends at
// once with status 9 (TerminateProcess: no destructor runs, nothing is
// flushed beyond what the pass wrote). Status 4: the pass ended first; 5: an
// item failed; 6: bad arguments or an item that cannot be read.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/listed_file_remover.h"
#include "platform/remover_seams.h"
#include "platform/windows/held_folders.h"
#include "platform/windows/wide_text.h"

namespace {

using namespace quillfen;

// What a search records of the entry at `path`.
bool Seen(std::string path, RowFacts& facts) {
  if (path.ends_with('/')) path.pop_back();
  OpenedEntry entry;
  if (OpenEntryByPath(path, entry) != 0) return false;
  facts = {.bytes = entry.facts.stamp.size, .identity = entry.facts.identity, .stamp = ListedStamp::Of(entry.facts.stamp)};
  return true;
}

int Run(const std::vector<std::string>& args) {
  if (args.size() < 4) return 6;
  const std::string& state = args[0];
  const std::string& start = args[1];
  const std::size_t killAt = std::strtoul(args[2].c_str(), nullptr, 10);
  RowFacts startFacts;
  if (!Seen(start, startFacts)) return 6;
  std::vector<ListedFile> items;
  for (std::size_t i = 3; i < args.size(); ++i) {
    ListedFile item{.path = args[i], .facts = {}};
    if (!Seen(args[i], item.facts)) return 6;
    items.push_back(item);
  }
  std::size_t steps = 0;
  RemoverSeams seams{.beforeLastStep = [&] {
    if (steps++ == killAt) TerminateProcess(GetCurrentProcess(), 9);
  }};
  ListedFileRemover remover(start, startFacts.identity, std::move(seams));
  remover.UseJournal(state);
  if (!remover.Announce(items, true).ok()) return 5;
  for (const ListedFile& item : items) {
    if (!remover.Remove(item.path, item.facts.identity, true, std::nullopt, item.facts.stamp).ok()) return 5;
  }
  return 4;
}

}  // namespace

int main() {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return 6;
  std::vector<std::string> args;
  for (int i = 1; i < count; ++i) args.push_back(Utf8FromWide(wide[i]));
  LocalFree(wide);
  return Run(args);
}
