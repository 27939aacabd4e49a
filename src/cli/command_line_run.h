#pragma once

#include <functional>

#include "cli/command_line_options.h"
#include "cli/stop_signals.h"
#include "core/parallel_walk.h"
#include "core/removal_pass.h"
#include "core/search_run.h"
#include "settings/user_choices.h"

namespace quillfen {

// The exit statuses of a run without the window.
enum ExitStatus : int {
  kExitFound = 0,          // rows found (and, for a removal, every one removed)
  kExitNothingFound = 1,   // nothing found, or the question answered no
  kExitUsage = 2,          // a usage error, a folder that cannot be searched, output that cannot be written
  kExitRemovalFailed = 3,  // a removal stopped at a file it could not remove
};

// Where a run meets the world: the program passes its own; a test passes
// pipes or files, a stop request it raises, and the seams it holds a run at.
struct CommandLineContext {
  int in = 0;
  int out = 1;
  int err = 2;
  bool inTerminal = false;   // the question may be asked: standard input is a terminal
  bool errTerminal = false;  // progress may be shown: standard error is a terminal
  // The choices the window saved, read when no --masks is given.
  std::function<UserChoices()> savedChoices;
  const StopRequest* stop = nullptr;
  WalkSettings walk;
  // Stands between the walk and the search's visitors (a test holds the walk there).
  WalkVisitorWrapper wrapWalk;
  // Stands between the pass and the removal of each file (a test holds a pass there).
  std::function<RemoveFunction(RemoveFunction)> wrapRemoval;
  // The user's state folder: removal journals, and the record of the last
  // trash pass, which --undo restores. Without one, a removal keeps neither.
  std::string stateFolder;
  // The process ends as the run returns (the program's own run): a listing
  // then leaves its rows and paths to the process's end, which lets go of
  // them at once, rather than freeing them block by block first.
  bool processEndsAfter = false;
};

// Runs `options` through the search and the removal pass the window's jobs
// run, on the calling thread, and returns the exit status: 128 + the
// signal's number when `context.stop` was raised.
int RunCommandLine(const CommandLineOptions& options, const CommandLineContext& context);

// The program's whole run without the window, from the arguments after its
// name: SIGPIPE ignored (a reader that goes away ends the output quietly),
// Ctrl+C caught, the real terminal, settings and stop signals. Never makes
// an application object.
int CommandLineMain(std::span<const std::string> arguments);

}  // namespace quillfen
