/*
 * Looks for a file that tells what a folder is, beside it or inside it, by exact name or by mask,
 * and for a cache tag with the right signature. An exact name takes one fstatat, while a mask
 * needs a listing. The subfolder is opened on first need and the outcome kept, so a failed open is
 * not tried again. A folder or file that cannot be opened counts as no evidence.
 */
#include "platform/evidence_probe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string_view>

#include "platform/dir_reader.h"

namespace quillfen {
namespace {

// With a mask, `exact` is ignored and the first match in listing order is returned, which is not
// sorted.
std::optional<std::string> FindIn(NativeHandle dir, const std::string& exact, const WildcardMask* mask) {
  if (dir < 0) return std::nullopt;
  if (mask == nullptr) {
    if (HoldsFile(dir, exact.c_str())) return exact;
    return std::nullopt;
  }
  // A listing of its own: the walk's handle of the folder has been read to
  // its end already.
  const FileHandle again = FileHandle::Adopt(::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!again.ok()) return std::nullopt;
  DirListing listing;
  listing.Read(again.native());
  for (const DirEntry entry : listing) {
    if (entry.name == "." || entry.name == ".." || !mask->Matches(entry.name)) continue;
    if (entry.type == EntryType::kFolder) continue;
    // Asked last, so that only a matching name of unknown type costs a further call.
    if (entry.type == EntryType::kUnknown && IsDirectory(again.native(), entry)) continue;
    return std::string(entry.name);
  }
  return std::nullopt;
}

}  // namespace

// A link counts as a file even when it points to a folder or to nothing, as the link itself is
// looked at.
bool HoldsFile(NativeHandle dir, const char* name) {
  struct stat st {};
  return ::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode);
}

std::optional<std::string> EvidenceProbe::Beside(const std::string& exact, const WildcardMask* mask) const {
  return FindIn(parent_, exact, mask);
}

std::optional<std::string> EvidenceProbe::Inside(const std::string& exact, const WildcardMask* mask) {
  // Also taken after a failed open, as this needs no handle of the subfolder: "build" and "a.txt"
  // are looked up as "build/a.txt" from the parent.
  if (mask == nullptr && opened_ != Opened::kOpen) {
    // One call, through the subfolder's name: the walk found it a folder, not
    // a link, and what is looked at here is only read.
    std::string path(name_);
    path.append("/").append(exact);
    if (HoldsFile(parent_, path.c_str())) return exact;
    return std::nullopt;
  }
  return FindIn(Folder(), exact, mask);
}

bool EvidenceProbe::HoldsCacheDirTag() {
  const NativeHandle folder = Folder();
  if (folder < 0) return false;
  // O_NONBLOCK keeps the open itself from waiting on a pipe, which the type check below then turns
  // away.
  const FileHandle tag =
      FileHandle::Adopt(::openat(folder, "CACHEDIR.TAG", O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!tag.ok()) return false;
  struct stat st {};
  if (::fstat(tag.native(), &st) != 0 || !S_ISREG(st.st_mode)) return false;  // never a pipe's wait
  std::array<char, 64> head{};
  std::size_t got = 0;
  // A read may return less than asked, so it repeats until the signature's length is there. A
  // shorter file ends the loop early and fails the comparison.
  while (got < kCacheDirSignature.size()) {
    const ssize_t n = ::read(tag.native(), head.data() + got, head.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  return std::string_view(head.data(), got).starts_with(kCacheDirSignature);
}

// Gives -1 when the folder cannot be opened, which FindIn and HoldsCacheDirTag take as nothing
// found.
NativeHandle EvidenceProbe::Folder() {
  if (opened_ == Opened::kNotYet) {
    folder_ = FileHandle::OpenChild(parent_, name_);
    opened_ = folder_.ok() ? Opened::kOpen : Opened::kFailed;
  }
  return opened_ == Opened::kOpen ? folder_.native() : -1;
}

}  // namespace quillfen
