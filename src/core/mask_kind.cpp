/*
 * Turns the text of a mask into its kind, name and conditions. ParseMask separates plain masks
 * from those with a braced list, which ParseConditioned splits at '|' and hands piece by piece to
 * ParseCondition. One bad piece rejects the whole list: the mask then becomes a file mask named by
 * its full text. Names are views into the caller's text, which must outlive the result.
 */
#include "core/mask_kind.h"

#include <optional>

namespace quillfen {
namespace {

std::string_view TrimSpaces(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

bool HasWildcard(std::string_view text) { return text.find_first_of("*?") != std::string_view::npos; }

// An empty result means the text is no valid condition. File masks accept only the "../name" form;
// folder masks also take names inside, the special words and a leading '!'.
std::optional<MaskCondition> ParseCondition(std::string_view text, bool forFile) {
  using Kind = MaskCondition::Kind;
  if (!forFile && text.starts_with('!')) {
    auto condition = ParseCondition(text.substr(1), forFile);
    // A second '!' is refused, so "!!x" is invalid rather than the same as "x".
    if (!condition || condition->negated) return std::nullopt;
    condition->negated = true;
    return condition;
  }
  if (text.starts_with("../")) {
    const std::string_view name = text.substr(3);
    if (name.empty() || name.find('/') != std::string_view::npos) return std::nullopt;
    return MaskCondition{.kind = Kind::kBeside, .name = name};
  }
  if (forFile || text.empty() || text.find('/') != std::string_view::npos) return std::nullopt;
  if (text == ":git-ignored") return MaskCondition{.kind = Kind::kGitIgnored};
  if (text.front() == ':') return std::nullopt;  // kept for words to come
  if (text == "CACHEDIR.TAG") return MaskCondition{.kind = Kind::kCacheDirTag};
  return MaskCondition{.kind = Kind::kInside, .name = text};
}

// `head{body}`, the item `whole`.
ParsedMask ParseConditioned(std::string_view head, std::string_view body, std::string_view whole) {
  const ParsedMask nothing{.kind = ParsedMask::Kind::kFile, .name = whole};
  ParsedMask parsed;
  const bool forFile = !head.ends_with('/');
  if (forFile) {
    parsed.name = head;
  } else {
    parsed.kind = ParsedMask::Kind::kFolder;
    parsed.name = head.substr(0, head.size() - 1);
    if (parsed.name.starts_with('!')) {
      parsed.kind = ParsedMask::Kind::kNeverEntered;
      parsed.name.remove_prefix(1);
    }
  }
  if (parsed.name.empty() || parsed.name.find('/') != std::string_view::npos) return nothing;
  for (;;) {
    // Without a '|' the piece is the rest of the body. The loop runs at least once, so "x/{}" and
    // "x/{a||b}" both meet an empty piece and are rejected.
    const std::size_t bar = body.find('|');
    const auto condition = ParseCondition(TrimSpaces(body.substr(0, bar)), forFile);
    if (!condition) return nothing;
    // '%' needs a stem: a file mask of one leading '*' and a plain ending.
    if (forFile && condition->name.find('%') != std::string_view::npos &&
        (!parsed.name.starts_with('*') || HasWildcard(parsed.name.substr(1))))
      return nothing;
    parsed.conditions.push_back(*condition);
    if (bar == std::string_view::npos) break;
    body.remove_prefix(bar + 1);
  }
  return parsed;
}

}  // namespace

ParsedMask ParseMask(std::string_view mask) {
  // Conditions: only where a '/' before the end made the item match nothing.
  const std::size_t slash = mask.find('/');
  if (mask.ends_with('}') && slash != std::string_view::npos && slash + 1 < mask.size()) {
    const std::size_t open = mask.find('{');
    // The brace may come no later than right after the first '/'. "build/{x}" has it there and
    // "*.o{../y}" before it, but in "a/b{x}" it comes too late, so the text stays a file mask.
    if (open == std::string_view::npos || open > slash + 1) return {.kind = ParsedMask::Kind::kFile, .name = mask};
    return ParseConditioned(mask.substr(0, open), mask.substr(open + 1, mask.size() - open - 2), mask);
  }
  if (mask.empty() || mask.back() != '/') return {.kind = ParsedMask::Kind::kFile, .name = mask};
  std::string_view name = mask.substr(0, mask.size() - 1);
  ParsedMask::Kind kind = ParsedMask::Kind::kFolder;
  if (!name.empty() && name.front() == '!') {
    kind = ParsedMask::Kind::kNeverEntered;
    name.remove_prefix(1);
  }
  // "a/b/" names no single folder: it matches nothing, as a file mask with a
  // '/' does.
  if (name.find('/') != std::string_view::npos) return {.kind = ParsedMask::Kind::kFile, .name = mask};
  return {.kind = kind, .name = name};
}

}  // namespace quillfen
