#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillfen {

// A file-name mask compiled once and matched against many names.
// '*' matches any run (also empty), '?' one character: one well-formed UTF-8
// sequence, or else one byte (so an ill-formed sequence is as many characters
// as it has bytes); ASCII letters match without
// regard to case. A mask ending in ".*" also matches a name with no dot at that
// point, so "*.*" matches every name. The empty mask means "*.*". A mask
// holding '/' matches nothing: masks name files, never other folders.
class WildcardMask {
 public:
  explicit WildcardMask(std::string_view mask);

  bool Matches(std::string_view name) const;

 private:
  struct Pattern {
    // Literal runs between stars, folded to upper case. Used when the
    // pattern has no '?': then leftmost matching of the runs is exact.
    std::string text;
    bool starOnly = true;
    std::vector<std::string> runs;
    bool Matches(std::string_view name) const;
  };
  static Pattern Compile(std::string_view text);

  bool never_ = false;
  Pattern main_;
  bool hasAlternative_ = false;
  Pattern alternative_;  // the mask without its trailing ".*"
};

}  // namespace quillfen
