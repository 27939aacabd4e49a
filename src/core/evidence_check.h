#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/folder_table.h"
#include "core/mask_kind.h"
#include "platform/evidence_probe.h"
#include "platform/native_handle.h"
#include "platform/wildcard_mask.h"

namespace quillfen {

// Whether the Git repository `path` lies in ignores it (`path` is full; a
// folder's ends with '/'). Called on the walk's worker threads, any number at
// once. Null: nothing is ignored.
using GitIgnoredQuery = std::function<bool(std::string_view path, bool folder)>;

// One condition of a mask, made ready to be checked many times.
struct EvidenceCheck {
  MaskCondition::Kind kind = MaskCondition::Kind::kBeside;
  std::string name;
  std::optional<WildcardMask> wildcard = {};  // when the name holds '*' or '?'
  bool negated = false;
};

std::vector<EvidenceCheck> CompileChecks(const std::vector<MaskCondition>& conditions);

// Checks every one of `checks` for the subfolder `probe` looks at, whose full
// path is `path`; adds what held to `evidence`. True when any held.
bool CheckFolder(const std::vector<EvidenceCheck>& checks, EvidenceProbe& probe, std::string_view path,
                 const GitIgnoredQuery& gitIgnored, FolderEvidence& evidence);

// Whether any of `checks` (beside conditions) holds for the file `name` in
// the open folder `dir`, that a mask of `stemSuffix` after its leading '*'
// matched: '%' in a condition's name stands for `name` without that suffix.
bool CheckFile(const std::vector<EvidenceCheck>& checks, NativeHandle dir, std::string_view name,
               std::size_t stemSuffix);

}  // namespace quillfen
