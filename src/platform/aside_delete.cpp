#include "platform/aside_delete.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

#include "platform/listed_file_check.h"
#include "platform/removal_journal.h"
#include "platform/rename_no_replace.h"

namespace quillfen {
namespace {

// Without a journal an entry takes a random name; a clash with a name
// already there is tried again under another.
constexpr int kAsideAttempts = 16;

std::string RandomAsideName() {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  char text[40];
  std::snprintf(text, sizeof text, ".quillfen-removing-%016llx", static_cast<unsigned long long>(random()));
  return text;
}

}  // namespace

int MoveAside(const RemovalSite& site, int parent, const std::string& name, std::string& aside) {
  if (site.journal != nullptr) {
    // The journal's name for it, which a recovery looks for after a kill.
    aside = site.journal->AsideName(site.index);
    return RenameNoReplace(parent, name.c_str(), parent, aside.c_str());
  }
  int error = EEXIST;
  for (int attempt = 0; attempt < kAsideAttempts && error == EEXIST; ++attempt) {
    aside = RandomAsideName();
    error = RenameNoReplace(parent, name.c_str(), parent, aside.c_str());
  }
  return error;
}

std::string PutBack(const RemovalSite& site, int parent, std::string_view folder, const std::string& aside,
                    const std::string& name) {
  if (RenameNoReplace(parent, aside.c_str(), parent, name.c_str()) == 0) return {};
  return site.place.PathOf(folder, aside);
}

int DeleteAside(const RemovalSite& site, int parent, std::string_view folder, const std::string& name,
                FileIdentity identity, ListedStamp stamp, std::string& keptAs) {
  StampedFile file;
  if (stamp.known() && !stamp.birth()) {
    // A change time is the move's own once the file moves: it is compared
    // here, before. (A birth time survives the move, which is then the look.)
    if (const int error = ReadStampedFile(parent, name.c_str(), file, site.seams.statx); error != 0) return error;
    if (!IsListedItem(file, identity, stamp, false)) return ESTALE;
  }
  if (site.seams.beforeLastStep) site.seams.beforeLastStep();
  std::string aside;
  int error = MoveAside(site, parent, name, aside);
  if (error != 0) return error;
  if (site.seams.afterLastStep) site.seams.afterLastStep();
  if (ReadStampedFile(parent, aside.c_str(), file, site.seams.statx) != 0 ||
      !IsMovedListedItem(file, identity, stamp, false)) {
    error = ESTALE;
  } else if (!site.place.InPlace(folder, parent)) {
    error = ESTALE;  // its folder was moved out of the searched folder: the file there is not ours to remove
  } else if (::unlinkat(parent, aside.c_str(), 0) == 0) {
    return 0;
  } else {
    error = errno;
  }
  // Not the listed file, or it would not go: back under its own name.
  keptAs = PutBack(site, parent, folder, aside, name);
  return error;
}

}  // namespace quillfen
