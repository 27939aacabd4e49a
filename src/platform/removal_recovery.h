#pragma once

#include <string>
#include <vector>

namespace quillfen {

// An item a recovery could not put back under its own name, because that
// name is taken: the path it was listed under, and where it now is (its
// aside name in its folder, or its place in the trash's files/).
struct KeptItem {
  std::string listedPath;
  std::string wherePath;
  bool inTrash = false;
};

// What a recovery did and could not do.
struct RecoveryReport {
  std::size_t passes = 0;  // journals of ended programs that were read
  std::vector<KeptItem> kept;
  // Start folders of such passes that could no longer be reached (gone, or
  // not the folder searched): what those passes had moved aside is left
  // where it is, and their journals are dropped.
  std::vector<std::string> unreachable;
};

// Finishes or undoes the passes whose journals (see RemovalJournal) in
// `folder` were left behind by a program that ended mid-pass; journals a
// running pass holds locked are left alone. A file moved aside that is still
// the listed file is deleted, as its pass was asked to; anything else moved
// aside or into the trash goes back under its own name, never over another;
// an info file whose item never reached the trash is removed. A journal whose
// items all went where they belong is removed; one with an item that could
// not go back is kept, so that the next recovery tries again.
RecoveryReport RecoverRemovals(const std::string& folder);

}  // namespace quillfen
