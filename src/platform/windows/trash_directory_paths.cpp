#include "platform/trash_directory_paths.h"

#include <windows.h>

#include <algorithm>

#include "platform/file_handle.h"
#include "platform/windows/file_facts.h"
#include "platform/windows/relative_open.h"
#include "text/ascii_fold.h"

// The walk's view of the recycle bin: a folder at the top of each volume
// that the shell keeps, whose files are the bin's and never junk to offer
// again. There is no home trash: the bin of each volume is every user's.

namespace quillfen {
namespace {

// The bin's folder names: "$Recycle.Bin" since Vista, "RECYCLER" (NTFS)
// and "RECYCLED" (FAT) before. Windows compares names without case.
constexpr std::string_view kBinNames[] = {"$Recycle.Bin", "RECYCLER", "RECYCLED"};

bool SameNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return AsciiUpper(x) == AsciiUpper(y); });
}

}  // namespace

std::string HomeTrashFolder() { return {}; }

bool IsTopTrashName(std::string_view name) {
  return std::any_of(std::begin(kBinNames), std::end(kBinNames),
                     [name](std::string_view bin) { return SameNoCase(name, bin); });
}

bool LiesInTrash(std::string_view canonical, std::string_view /*homeTrash*/,
                 const std::vector<std::string>& mountPoints) {
  for (const std::string& point : mountPoints) {
    const std::size_t top = point.size() + 1;  // where the path below the mount begins
    if (canonical.size() <= top || !SameNoCase(canonical.substr(0, point.size()), point) || canonical[top - 1] != '/')
      continue;
    const std::string_view below = canonical.substr(top);
    if (IsTopTrashName(below.substr(0, below.find('/')))) return true;
  }
  return false;
}

std::vector<FileIdentity> TrashFolderIdentities(const std::string& /*homeTrash*/, const std::vector<std::string>& tops) {
  std::vector<FileIdentity> identities;
  for (const std::string& top : tops) {
    const FileHandle folder = FileHandle::Open((top + "/").c_str());
    if (!folder.ok()) continue;
    for (const std::string_view bin : kBinNames) {
      const FileHandle trash = OpenRelative(folder.native(), bin,
                                            {.access = FILE_READ_ATTRIBUTES,
                                             .share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                             .disposition = FILE_OPEN,
                                             .options = FILE_DIRECTORY_FILE});
      FileFacts facts;
      if (!trash.ok() || ReadFileFacts(trash.native(), facts) != 0) continue;
      if (std::find(identities.begin(), identities.end(), facts.identity) == identities.end())
        identities.push_back(facts.identity);
    }
  }
  return identities;
}

}  // namespace quillfen
