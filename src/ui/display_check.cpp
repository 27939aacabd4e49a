#include "ui/display_check.h"

#include <unistd.h>

#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <string>
#include <vector>

namespace quillfen {
namespace {

bool Set(const char* value) { return value != nullptr && value[0] != '\0'; }

// Whether one platform plugin's name can hope to open a window here.
bool PlatformMayWork(std::string_view name, const EnvironmentReader& environment) {
  // Its options ("xcb:nograb") are not part of the name.
  name = name.substr(0, name.find(':'));
  if (name == "xcb") return Set(environment("DISPLAY"));
  if (name.starts_with("wayland")) {
    if (Set(environment("WAYLAND_DISPLAY"))) return true;
    // Without the variable Wayland clients connect to "wayland-0" in the runtime folder.
    const char* runtime = environment("XDG_RUNTIME_DIR");
    return Set(runtime) && ::access((std::string(runtime) + "/wayland-0").c_str(), F_OK) == 0;
  }
  return !name.empty();  // offscreen, minimal, vnc, eglfs, linuxfb…: Qt knows
}

// The messages Qt gave while the guard lived, and the handler before it.
struct HeldMessage {
  QtMsgType type;
  std::string category;
  QString text;
};
std::vector<HeldMessage> g_held;
QtMessageHandler g_previous = nullptr;

void HoldOrRefuse(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg) {
    // Only the platform's start can fail fatally while the guard lives.
    std::fprintf(stderr, "quillfen: %.*s\n", static_cast<int>(kNoDisplayText.size()), kNoDisplayText.data());
    std::fflush(stderr);
    ::_exit(2);
  }
  g_held.push_back({.type = type, .category = context.category != nullptr ? context.category : "", .text = text});
}

}  // namespace

bool DisplayMayBeThere(std::string_view platformOption, const EnvironmentReader& environment) {
  std::string_view names = platformOption;
  const char* variable = environment("QT_QPA_PLATFORM");
  if (names.empty() && Set(variable)) names = variable;
  if (names.empty()) {
    // Qt's own choice: Wayland in a Wayland session, else X11.
    return PlatformMayWork("xcb", environment) || PlatformMayWork("wayland", environment);
  }
  for (;;) {
    const std::size_t end = names.find(';');
    if (PlatformMayWork(names.substr(0, end), environment)) return true;
    if (end == std::string_view::npos) return false;
    names.remove_prefix(end + 1);
  }
}

std::string_view PlatformOption(int count, char** argv) {
  for (int i = 1; i + 1 < count; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "-platform" || argument == "--platform") return argv[i + 1];
  }
  return {};
}

PlatformStartGuard::PlatformStartGuard() {
  g_held.clear();
  g_previous = qInstallMessageHandler(HoldOrRefuse);
}

PlatformStartGuard::~PlatformStartGuard() {
  qInstallMessageHandler(g_previous);
  for (const HeldMessage& message : g_held) {
    const QMessageLogContext context(nullptr, 0, nullptr, message.category.c_str());
    qt_message_output(message.type, context, message.text);
  }
  g_held.clear();
}

}  // namespace quillfen
