#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "actions/pass_recovery.h"
#include "cli/help_text.h"
#include "cli/output_stream.h"
#include "cli/start_rule.h"
#include "cli/usage_texts.h"
#include "platform/home_folder.h"
#include "platform/memory_return.h"
#include "platform/open_file_limit.h"
#include "platform/program_path.h"
#include "platform/state_folder.h"
#include "settings/user_choices.h"
#include "ui/app_icon.h"
#include "ui/application.h"
#include "ui/display_check.h"
#include "ui/form1.h"
#include "ui/message_box.h"
#include "ui/recovery_message.h"
#include "ui/termination_request.h"

namespace {

std::vector<std::string> Arguments(int argc, char** argv) { return {argv + (argc > 0 ? 1 : 0), argv + argc}; }

// What Qt left of the arguments before "--" (it removes its own options
// from those), then "--" and everything after it, untouched.
std::vector<std::string> Arguments(int qtArgc, char** argv, int dash, int argc) {
  std::vector<std::string> arguments = Arguments(qtArgc, argv);
  arguments.insert(arguments.end(), argv + dash, argv + argc);
  return arguments;
}

// Where this program was started, for the folder it opens at. A working
// folder that is gone leaves relative folders taken from the root.
quillfen::StartPlace ThisStartPlace(const quillfen::SettingsLocation& settings) {
  quillfen::StartPlace place;
  std::error_code error;
  const std::filesystem::path working = std::filesystem::current_path(error);
  place.workingFolder = error ? std::string("/") : working.string();
  place.programFolder = quillfen::ProgramFolder();
  place.installed = quillfen::ThisProgramInstalled();
  place.home = quillfen::HomeFolder();
  if (place.installed) place.lastFolder = quillfen::LoadChoices(quillfen::IniFile(settings)).lastFolder;
  return place;
}

}  // namespace

// The window's program, which the program `quillfen` starts (cli/main.cpp) when
// the arguments ask for no run without a window.
int main(int argc, char** argv) {
  using quillfen::StartAction;
  // --help and --version are answered before the application object exists,
  // so that they work without a display. Qt's own options are still in
  // argv here, which cannot hide either of them.
  const StartAction early = quillfen::ChooseStartAction(Arguments(argc, argv), {});
  if (early.kind == StartAction::Kind::kHelp || early.kind == StartAction::Kind::kVersion) {
    const std::string text = early.kind == StartAction::Kind::kHelp ? quillfen::HelpText() : quillfen::VersionText();
    return quillfen::WriteWhole(1, 2, text);
  }
  // Root with another user's HOME (sudo without -H): the libraries too keep
  // to root's own home, before any of them reads the environment.
  quillfen::ApplyEnvironment(quillfen::OwnHomeEnvironment());
  quillfen::RaiseOpenFileLimit();
  quillfen::ReturnLargeBlocksAtOnce();
  try {
    // Qt sees only what comes before "--"; it takes its own options out of that part.
    const int dash = quillfen::QtArgumentCount(argc, argv);
    // Without a display Qt would abort with an English text: say so, and
    // that the runs without a window need none.
    if (!quillfen::DisplayMayBeThere(quillfen::PlatformOption(dash, argv), std::getenv)) {
      std::fprintf(stderr, "quillfen: %s\n", std::string(quillfen::kNoDisplayText).c_str());
      return 2;
    }
    int qtArgc = dash;
    std::optional<quillfen::PlatformStartGuard> platformStart(std::in_place);
    quillfen::Application app(qtArgc, argv);
    platformStart.reset();
    app.setWindowIcon(quillfen::AppIcon());

    const quillfen::SettingsLocation settings = quillfen::SettingsFileLocation();
    const quillfen::StartPlace place = ThisStartPlace(settings);
    const StartAction action = quillfen::ChooseStartAction(Arguments(qtArgc, argv, dash, argc), place);
    if (action.kind != StartAction::Kind::kOpen) {
      std::fputs(quillfen::UsageErrorText(action.error).c_str(), stderr);
      return 2;
    }

    // A removal pass or an undo that a kill or a crash cut short is finished
    // before anything else touches its files, and before the window looks
    // for the last trash pass to offer (a killed one is recorded here); what
    // could not go back is named once the window shows.
    const QString recovered = quillfen::RecoveryMessage(quillfen::RecoverPasses(quillfen::StateFolder()));
    std::unique_ptr<quillfen::TForm1> form;
    try {
      form = std::make_unique<quillfen::TForm1>(
          settings, quillfen::WindowStart{.folder = action.folder, .keepLastFolder = place.installed});
    } catch (...) {
      quillfen::ShowCurrentException();
      return 0;
    }
    // A signal to end closes every window, boxes included (a question so
    // closed is answered no), as the user closing them would.
    quillfen::TerminationRequest termination;
    QObject::connect(&termination, &quillfen::TerminationRequest::requested, &app,
                     [] { QApplication::closeAllWindows(); });
    form->show();
    if (!recovered.isEmpty()) quillfen::ShowMessage(form.get(), quillfen::MessageKind::Plain, recovered);
    app.exec();
    form->hide();
    try {
      form->FormDestroy();
    } catch (...) {
      quillfen::ShowCurrentException();
    }
  } catch (...) {
    quillfen::ShowCurrentException();
  }
  return 0;
}
