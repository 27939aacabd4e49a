#include "platform/evidence_probe.h"

#include <windows.h>

#include <array>
#include <string_view>

#include "platform/dir_reader.h"
#include "platform/windows/file_facts.h"
#include "platform/windows/relative_open.h"

namespace quillfen {
namespace {

constexpr RelativeOpen kLookAt{.access = FILE_READ_ATTRIBUTES,
                               .share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               .disposition = FILE_OPEN,
                               .options = 0};

std::optional<std::string> FindIn(NativeHandle dir, const std::string& exact, const WildcardMask* mask) {
  if (dir == kNoHandle) return std::nullopt;
  if (mask == nullptr) {
    if (HoldsFile(dir, exact.c_str())) return exact;
    return std::nullopt;
  }
  // A listing of its own, on a handle of its own: a listing moves its
  // handle's place in the folder, which the walk's is not to share.
  const FileHandle again = FileHandle::Adopt(ReOpenFile(dir, FILE_LIST_DIRECTORY | SYNCHRONIZE,
                                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                                        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT));
  if (!again.ok()) return std::nullopt;
  DirListing listing;
  listing.Read(again.native());
  for (const DirEntry entry : listing) {
    if (entry.name == "." || entry.name == ".." || !mask->Matches(entry.name)) continue;
    if (entry.type == EntryType::kFolder) continue;
    return std::string(entry.name);
  }
  return std::nullopt;
}

}  // namespace

bool HoldsFile(NativeHandle dir, const char* name) {
  const FileHandle file = OpenRelative(dir, name, kLookAt);
  FileFacts facts;
  // A reparse point counts as a file, as a link does on Linux: it is not a
  // folder the walk would enter.
  return file.ok() && ReadFileFacts(file.native(), facts) == 0 && (!facts.folder() || facts.reparsePoint());
}

std::optional<std::string> EvidenceProbe::Beside(const std::string& exact, const WildcardMask* mask) const {
  return FindIn(parent_, exact, mask);
}

std::optional<std::string> EvidenceProbe::Inside(const std::string& exact, const WildcardMask* mask) {
  // A name inside is opened relative to the subfolder's own handle: a
  // relative open takes one name, never a path.
  return FindIn(Folder(), exact, mask);
}

bool EvidenceProbe::HoldsCacheDirTag() {
  const NativeHandle folder = Folder();
  if (folder == kNoHandle) return false;
  const FileHandle tag = OpenRelative(folder, "CACHEDIR.TAG",
                                      {.access = FILE_READ_DATA | FILE_READ_ATTRIBUTES,
                                       .share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       .disposition = FILE_OPEN,
                                       .options = FILE_NON_DIRECTORY_FILE});
  FileFacts facts;
  if (!tag.ok() || ReadFileFacts(tag.native(), facts) != 0 || facts.reparsePoint()) return false;
  std::array<char, 64> head{};
  std::size_t got = 0;
  while (got < kCacheDirSignature.size()) {
    DWORD n = 0;
    if (!ReadFile(tag.native(), head.data() + got, static_cast<DWORD>(head.size() - got), &n, nullptr) || n == 0)
      break;
    got += n;
  }
  return std::string_view(head.data(), got).starts_with(kCacheDirSignature);
}

NativeHandle EvidenceProbe::Folder() {
  if (opened_ == Opened::kNotYet) {
    folder_ = FileHandle::OpenChild(parent_, name_);
    opened_ = folder_.ok() ? Opened::kOpen : Opened::kFailed;
  }
  return opened_ == Opened::kOpen ? folder_.native() : kNoHandle;
}

}  // namespace quillfen
