#include "platform/home_folder.h"

#include <windows.h>
#include <shlobj.h>

#include <cstdlib>

#include "platform/windows/wide_text.h"

namespace quillfen {
namespace {

bool IsAbsolute(std::string_view path) {
  return (path.size() >= 3 && path[1] == ':' && path[2] == '/') || path.starts_with("//");
}

// The variable `name`, in the program's form; empty when it is unset.
std::string Variable(const wchar_t* name) {
  const wchar_t* value = _wgetenv(name);
  return value == nullptr ? std::string() : ProgramPath(value);
}

}  // namespace

// Each process runs with its own user's profile: no other user's home can
// be handed to it as sudo -E hands one on Linux.
bool HomeIsAnotherUsers() { return false; }

// %USERPROFILE%, else the profile folder the system knows for the user.
std::string HomeFolder() {
  std::string home = Variable(L"USERPROFILE");
  if (!IsAbsolute(home)) {
    home.clear();
    wchar_t* known = nullptr;
    if (SHGetKnownFolderPath(FOLDERID_Profile, 0, nullptr, &known) == S_OK) home = ProgramPath(known);
    CoTaskMemFree(known);
    if (!IsAbsolute(home)) return {};
  }
  if (!home.ends_with('/')) home += '/';
  return home;
}

std::string UserBaseFolder(const char* variable, std::string_view underHome) {
  std::string value = Variable(WideFromUtf8(variable).c_str());
  if (!IsAbsolute(value)) {
    const std::string home = HomeFolder();
    if (home.empty()) return {};
    value = home + std::string(underHome);
  }
  while (value.size() > 3 && value.ends_with('/')) value.pop_back();
  return value;
}

std::vector<EnvironmentChange> OwnHomeEnvironment() { return {}; }

void ApplyEnvironment(std::span<const EnvironmentChange> changes) {
  for (const EnvironmentChange& change : changes) {
    // _wputenv_s with an empty value removes the variable.
    _wputenv_s(WideFromUtf8(change.name).c_str(), change.value ? WideFromUtf8(*change.value).c_str() : L"");
  }
}

}  // namespace quillfen
