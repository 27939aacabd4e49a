#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/removal_error.h"

namespace quillfen {

// The shell's Recycle Bin, which a trash pass hands each item to and an undo
// finds it in again. Paths are of the program's form ('/' between names).

// The name a trash placement gives the bin as a whole, where the shell did
// not say where in it an item went: an undo then looks the item up by the
// place it was deleted from.
inline constexpr std::string_view kShellRecycleBin = "shell:RecycleBinFolder";

// What the shell's delete with undo came to: moved (kNone); refused by the
// bin, the item kept (kNoTrash: the shell would have deleted it for good,
// and the question it then asks was answered no, or could not be asked); or
// the call failed (kSystem, `code` an errno value).
struct RecycleCall {
  RemovalCause cause = RemovalCause::kNone;
  int code = 0;
};

// Hands the one item at `path` (absolute) to SHFileOperationW: into the bin,
// asking before anything would be deleted for good (FOF_WANTNUKEWARNING),
// never with the files the shell counts as connected to it, and otherwise
// silent. The shell works by path and takes no "\\?\" prefix;
// a path it cannot take (one longer than it allows) fails, and the item stays.
RecycleCall SendToRecycleBin(std::string_view path);

// One item of the bin as the shell lists it: where it was deleted from (its
// folder and name, absolute) and, where the shell says, where it lies now.
struct BinEntry {
  std::string original;
  std::optional<std::string> stored;
};

// The items of the bin (every drive's), through the shell's Recycle Bin
// folder; nothing when the shell cannot list it.
std::optional<std::vector<BinEntry>> RecycleBinEntries();

// Removes the bin's own record of the item stored at `stored` once the item
// left it (Windows keeps one beside each item: "$I..." for "$R..."), so that
// the bin lists it no more. Nothing for a name of another form.
void DropBinRecord(std::string_view stored);

}  // namespace quillfen
