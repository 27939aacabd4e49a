#pragma once

#include <functional>
#include <string_view>

namespace quillfen {

// What the window's program says, on standard error, when it has no display
// to open its window on; it then exits with status 2.
inline constexpr std::string_view kNoDisplayText =
    "無法開啟視窗：沒有可用的顯示器（未設定 DISPLAY 或 WAYLAND_DISPLAY，或無法連線到它）。"
    "不開視窗的 --list、--trash、--delete 與 --undo 不需要顯示器。";

// Reads one environment variable: its value, or null when it is not set.
using EnvironmentReader = std::function<const char*(const char* name)>;

// Whether a display may be there for the window, judged before Qt loads its
// platform plugin: the platform asked for (`platformOption`, Qt's -platform
// option, else QT_QPA_PLATFORM; a list tries each in turn) is one that needs
// no display (offscreen, minimal, vnc, …), or the variable the X11 or
// Wayland platform connects by names one. A named display that cannot be
// opened is caught as Qt starts (see PlatformStartGuard).
bool DisplayMayBeThere(std::string_view platformOption, const EnvironmentReader& environment);

// The value of Qt's -platform option among the arguments Qt sees (argv[1]
// up to `count`), or empty.
std::string_view PlatformOption(int count, char** argv);

// While it lives, Qt's messages are held back; a fatal one (the platform
// plugin could not start: the display named cannot be opened) makes the
// program say kNoDisplayText and exit with status 2, instead of Qt's English
// text and an abort. Once Qt has started, the held messages go on to the
// handler there was before. Made and ended on the main thread, once.
class PlatformStartGuard {
 public:
  PlatformStartGuard();
  ~PlatformStartGuard();
  PlatformStartGuard(const PlatformStartGuard&) = delete;
  PlatformStartGuard& operator=(const PlatformStartGuard&) = delete;
};

}  // namespace quillfen
