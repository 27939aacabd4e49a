#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/command_line_options.h"
#include "cli/command_line_run.h"
#include "cli/help_text.h"
#include "cli/output_stream.h"
#include "cli/start_rule.h"
#include "core/system_reason.h"
#include "platform/program_path.h"

namespace {

// The window's program: beside this one (a build folder, a portable copy),
// else where the package installs it, relative to this program's folder.
std::vector<std::string> WindowPrograms() {
  const std::string folder = quillfen::ProgramFolder();
  return {folder + "quillfen-window", folder + QUILLFEN_WINDOW_FROM_PROGRAM_FOLDER};
}

}  // namespace

// The program's first process. It never loads the window toolkit: --help,
// --version and the runs without a window (--list, --trash, --delete) are
// answered here, with no display and in the time a small tool takes to
// start; the window is a program of its own that takes over this process.
int main(int argc, char** argv) {
  using quillfen::StartAction;
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  // Qt's own options are still among the arguments here, which cannot hide
  // --help or --version.
  const StartAction early = quillfen::ChooseStartAction(arguments, {});
  if (early.kind == StartAction::Kind::kHelp || early.kind == StartAction::Kind::kVersion) {
    const std::string text = early.kind == StartAction::Kind::kHelp ? quillfen::HelpText() : quillfen::VersionText();
    return quillfen::WriteWhole(1, 2, text);
  }
  if (quillfen::NamesCommandLineMode(arguments)) return quillfen::CommandLineMain(arguments);
  // The same process, so a signal or a wait meant for the program reaches
  // the window; its arguments, the program's name included, as they came.
  int error = ENOENT;
  for (const std::string& window : WindowPrograms()) {
    ::execv(window.c_str(), argv);
    if (errno != ENOENT) error = errno;
  }
  std::fprintf(stderr, "quillfen: 無法啟動視窗（quillfen-window）：%s\n", quillfen::SystemErrorReason(error).c_str());
  return 2;
}
