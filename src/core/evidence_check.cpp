/*
 * Decides whether the surroundings of a matched folder or file bear out that it may be listed.
 * Conditions are compiled once, then tried against each candidate; one that holds is enough, and
 * an empty list gives false. For a folder, all of them are tried and the findings gathered as
 * evidence. For a file, the first hit ends the search, and each name is completed from the file's
 * own name before the lookup.
 */
#include "core/evidence_check.h"

#include <algorithm>

namespace quillfen {

std::vector<EvidenceCheck> CompileChecks(const std::vector<MaskCondition>& conditions) {
  std::vector<EvidenceCheck> checks;
  for (const MaskCondition& condition : conditions) {
    EvidenceCheck& check = checks.emplace_back(
        EvidenceCheck{.kind = condition.kind, .name = std::string(condition.name), .negated = condition.negated});
    if (check.name.find_first_of("*?") != std::string::npos) check.wildcard.emplace(check.name);
  }
  return checks;
}

namespace {

// Whether `check`, its negation aside, holds for the folder `probe` looks at;
// what held is added to `evidence` when one is given.
bool Holds(const EvidenceCheck& check, EvidenceProbe& probe, std::string_view path, const GitIgnoredQuery& gitIgnored,
           FolderEvidence* evidence) {
  using Kind = MaskCondition::Kind;
  // Null for a literal name, which the probe then gets without a pattern.
  const WildcardMask* mask = check.wildcard ? &*check.wildcard : nullptr;
  switch (check.kind) {
    case Kind::kBeside:
    case Kind::kInside: {
      const bool inside = check.kind == Kind::kInside;
      auto found = inside ? probe.Inside(check.name, mask) : probe.Beside(check.name, mask);
      if (found && evidence != nullptr) evidence->AddMarker({.name = std::move(*found), .inside = inside});
      return found.has_value();
    }
    case Kind::kCacheDirTag:
      if (!probe.HoldsCacheDirTag()) return false;
      if (evidence != nullptr) evidence->cacheDirTag = true;
      return true;
    case Kind::kGitIgnored:
      // Without a query nothing counts as ignored, so a negated condition of this kind holds.
      if (!gitIgnored || !gitIgnored(path, true)) return false;
      if (evidence != nullptr) evidence->gitIgnored = true;
      return true;
  }
  return false;
}

}  // namespace

bool CheckFolder(const std::vector<EvidenceCheck>& checks, EvidenceProbe& probe, std::string_view path,
                 const GitIgnoredQuery& gitIgnored, FolderEvidence& evidence) {
  bool held = false;
  for (const EvidenceCheck& check : checks) {
    // A negation is never evidence itself: the absence of a file says
    // nothing for a folder being listed.
    const bool holds = check.negated ? !Holds(check, probe, path, gitIgnored, nullptr)
                                     : Holds(check, probe, path, gitIgnored, &evidence);
    // No early return once one holds: later checks may still add evidence.
    held = held || holds;
  }
  return held;
}

bool CheckFile(const std::vector<EvidenceCheck>& checks, NativeHandle dir, std::string_view name,
               std::size_t stemSuffix) {
  // For "main.obj" and a suffix of 4 the stem is "main", so "%.cpp" asks for "main.cpp". The min
  // keeps a suffix longer than the name from wrapping the subtraction; the stem is then empty.
  const std::string_view stem = name.substr(0, name.size() - std::min(stemSuffix, name.size()));
  std::string wanted;
  for (const EvidenceCheck& check : checks) {
    wanted.clear();
    for (char c : check.name) {
      if (c == '%') {
        wanted.append(stem);
      } else {
        wanted.push_back(c);
      }
    }
    if (wanted == name) continue;  // a file is no evidence for itself
    if (wanted.find_first_of("*?") == std::string::npos) {
      if (HoldsFile(dir, wanted.c_str())) return true;
      continue;
    }
    // Built anew for each file, since the stem is now part of the pattern; the check's compiled
    // wildcard still has the bare '%'.
    const WildcardMask mask(wanted);
    if (EvidenceProbe(dir, ".").Beside(wanted, &mask)) return true;
  }
  return false;
}

}  // namespace quillfen
