#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace quillfen {

// The name of a temporary file that replaces the file `name` in the same
// folder: ".NAME.XXXXXXXX.tmp", `random` as eight hex digits.
std::string TemporaryNameOf(std::string_view name, std::uint32_t random);

// Whether `candidate` is such a name for the file `name`.
bool IsTemporaryOf(std::string_view candidate, std::string_view name);

// A writer creates its temporary file and then locks it; in between, only
// its age tells it from one whose writer died. No writer takes that long
// between the two calls, and a leftover waits this long for the next save.
constexpr std::time_t kLeftoverAgeSeconds = 60;

}  // namespace quillfen
