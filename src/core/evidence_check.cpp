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

bool CheckFolder(const std::vector<EvidenceCheck>& checks, EvidenceProbe& probe, std::string_view path,
                 const GitIgnoredQuery& gitIgnored, FolderEvidence& evidence) {
  using Kind = MaskCondition::Kind;
  bool held = false;
  for (const EvidenceCheck& check : checks) {
    if (check.negated) {
      FolderEvidence unused;
      EvidenceCheck plain = check;
      plain.negated = false;
      if (!CheckFolder({plain}, probe, path, gitIgnored, unused)) held = true;
      continue;
    }
    const WildcardMask* mask = check.wildcard ? &*check.wildcard : nullptr;
    switch (check.kind) {
      case Kind::kBeside:
        if (auto found = probe.Beside(check.name, mask)) {
          evidence.AddMarker({.name = std::move(*found), .inside = false});
          held = true;
        }
        break;
      case Kind::kInside:
        if (auto found = probe.Inside(check.name, mask)) {
          evidence.AddMarker({.name = std::move(*found), .inside = true});
          held = true;
        }
        break;
      case Kind::kCacheDirTag:
        if (evidence.cacheDirTag || probe.HoldsCacheDirTag()) held = evidence.cacheDirTag = true;
        break;
      case Kind::kGitIgnored:
        if (evidence.gitIgnored || (gitIgnored && gitIgnored(path, true))) held = evidence.gitIgnored = true;
        break;
    }
  }
  return held;
}

bool CheckFile(const std::vector<EvidenceCheck>& checks, NativeHandle dir, std::string_view name,
               std::size_t stemSuffix) {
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
    const WildcardMask mask(wanted);
    if (EvidenceProbe(dir, ".").Beside(wanted, &mask)) return true;
  }
  return false;
}

}  // namespace quillfen
