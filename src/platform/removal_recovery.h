#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_identity.h"
#include "platform/row_facts.h"
#include "platform/trash_placement.h"

namespace quillfen {

// An item a recovery could not put back under its own name, because that
// name is taken: the path it was listed under, and where it now is (its
// aside name in its folder, or its place in the trash's files/).
struct KeptItem {
  std::string listedPath;
  std::string wherePath;
  bool inTrash = false;
};

// A file (or a folder row's folder) that a killed trash pass moved into the
// trash and that is there still: as its pass would have recorded it.
struct RecoveredItem {
  std::string listedPath;  // a folder row's ends in '/'
  RowFacts facts;
  std::uint64_t files = 0;  // the files inside a folder row, as its search counted them
  std::shared_ptr<const TrashPlacement> placement;
};

// What a killed trash pass moved into the trash, in the order moved: the
// record its undo needs, which the pass never wrote.
struct RecoveredTrashPass {
  std::uint64_t pass = 0;   // the pass's number, the record's identity
  std::string startFolder;  // the searched folder's real path, ending with '/'
  FileIdentity startIdentity;
  std::vector<RecoveredItem> items;
};

// Keeps the record of a killed trash pass (the caller's store): true once
// it is kept. A journal whose record could not be kept is kept for the next
// recovery.
using KeepRecoveredPass = std::function<bool(const RecoveredTrashPass&)>;

// What a recovery did and could not do.
struct RecoveryReport {
  std::size_t passes = 0;  // journals of ended programs that were read
  std::vector<KeptItem> kept;
  // Start folders of such passes that cannot be reached now (renamed,
  // unmounted, or not the folder searched), each named once: their
  // journals are kept, and finished by a later recovery once the folder is
  // back.
  std::vector<std::string> unreachable;
};

// Finishes or undoes the passes whose journals (see RemovalJournal) in
// `folder` were left behind by a program that ended mid-pass; journals a
// running pass holds locked are left alone. A file moved aside that is still
// the listed file is deleted, as its pass was asked to; anything else moved
// aside or into the trash goes back under its own name, never over another;
// an info file whose item never reached the trash is removed, as is an empty
// or cut one the pass made; what a trash pass moved into the trash is handed
// to `keep` as that pass's record (left unrecorded without one). A journal whose items all went where they
// belong is removed; one with an item that could not go back, or a folder
// that cannot be reached, is kept, so that the next recovery tries again.
RecoveryReport RecoverRemovals(const std::string& folder, const KeepRecoveredPass& keep = {});

}  // namespace quillfen
