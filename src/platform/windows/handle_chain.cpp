#include "platform/windows/handle_chain.h"

#include <windows.h>
#include <winternl.h>

#include <cerrno>
#include <optional>

#include "platform/windows/handle_facts.h"
#include "platform/windows/relative_open.h"
#include "platform/windows/system_error.h"
#include "platform/windows/wide_text.h"

namespace quillfen {
namespace {

// What a folder on the way is opened with: enough to open what lies in it,
// and to read which folder it is. No FILE_SHARE_DELETE: see the class.
constexpr DWORD kFolderAccess = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES;
constexpr DWORD kFolderShare = FILE_SHARE_READ | FILE_SHARE_WRITE;

}  // namespace

int HandleChain::OpenStart(const std::string& startFolder, FileIdentity identity) {
  if (start_.ok()) return 0;
  const std::wstring path = SystemPath(startFolder);
  FileHandle start = FileHandle::Adopt(CreateFileW(path.c_str(), kFolderAccess, kFolderShare, nullptr, OPEN_EXISTING,
                                                   FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!start.ok()) return LastErrno();
  const std::optional<HandleFacts> facts = FactsOf(start.native());
  if (!facts) return errno;
  if (!facts->folder || facts->identity != identity) return kChanged;
  start_ = std::move(start);
  volume_ = facts->identity.device;
  return 0;
}

HandleChain::Opened HandleChain::Open(std::string_view relative) {
  std::vector<std::string_view> names;
  for (std::size_t at = 0; !relative.empty() && at <= relative.size();) {
    const std::size_t end = std::min(relative.find('/', at), relative.size());
    const std::string_view name = relative.substr(at, end - at);
    if (name.empty() || name == "." || name == "..") return {.handle = kNoHandle, .error = EINVAL};
    names.push_back(name);
    at = end + 1;
  }
  // Keep what is shared with the folder held now; let the rest go.
  std::size_t kept = 0;
  while (kept < names.size() && kept < steps_.size() && steps_[kept].name == names[kept]) ++kept;
  steps_.resize(kept);
  while (steps_.size() < names.size()) {
    const NativeHandle parent = steps_.empty() ? start_.native() : steps_.back().folder.native();
    const std::string_view name = names[steps_.size()];
    int error = 0;
    FileHandle folder = OpenRelative(
        parent, name,
        {.access = kFolderAccess, .share = kFolderShare, .disposition = FILE_OPEN, .options = FILE_DIRECTORY_FILE},
        &error);
    // A file where a folder was: something on the way changed.
    if (!folder.ok()) return {.handle = kNoHandle, .error = error == ENOTDIR ? kChanged : error};
    const std::optional<HandleFacts> facts = FactsOf(folder.native());
    if (!facts) return {.handle = kNoHandle, .error = errno};
    // A junction, a link or a mount point is never gone through, and no
    // folder of another volume is one the search went into.
    if (!facts->folder || facts->identity.device != volume_) return {.handle = kNoHandle, .error = kChanged};
    steps_.push_back({.name = std::string(name), .folder = std::move(folder)});
  }
  return {.handle = steps_.empty() ? start_.native() : steps_.back().folder.native(), .error = 0};
}

}  // namespace quillfen
