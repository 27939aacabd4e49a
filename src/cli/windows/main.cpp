#include <windows.h>
// After windows.h, whose types it takes.
#include <shellapi.h>

#include <string>
#include <vector>

#include "cli/command_line_options.h"
#include "cli/command_line_run.h"
#include "cli/help_text.h"
#include "cli/output_stream.h"
#include "cli/standard_streams.h"
#include "cli/start_rule.h"
#include "cli/usage_texts.h"
#include "platform/windows/wide_text.h"

namespace {

// The arguments after the program's name as the system holds them, UTF-16,
// each turned into the UTF-8 bytes the rest of the program reads (a name
// that is not valid UTF-16 too, losslessly). The C library's own argv is in
// the ANSI code page, which cannot hold every name.
std::vector<std::string> Arguments() {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  if (wide == nullptr) return arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(quillfen::Utf8FromWide(wide[i]));
  LocalFree(wide);
  return arguments;
}

}  // namespace

// The program on Windows: the runs without a window (--list, --trash,
// --delete, --undo), --help and --version. The window is not built for
// Windows yet; without a mode the program says so.
int main() {
  using quillfen::StartAction;
  const std::vector<std::string> arguments = Arguments();
  quillfen::PrepareStandardStreams();
  const StartAction early = quillfen::ChooseStartAction(arguments, {});
  if (early.kind == StartAction::Kind::kHelp || early.kind == StartAction::Kind::kVersion) {
    const std::string text = early.kind == StartAction::Kind::kHelp ? quillfen::HelpText() : quillfen::VersionText();
    return quillfen::WriteWhole(1, 2, text);
  }
  if (quillfen::NamesCommandLineMode(arguments)) return quillfen::CommandLineMain(arguments);
  quillfen::WriteText(2, "quillfen: " + std::string(quillfen::kNoWindowHereText) + "\n");
  return 2;
}
