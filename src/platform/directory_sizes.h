#pragma once

#include <cstdint>
#include <ctime>
#include <string_view>

namespace quillfen {

// The "directorysizes" file of a trash directory: a cache trash clients read
// to total a trash without walking the folders in it. One line per folder in
// files/: "<bytes> <mtime of its info file, in seconds> <its name, escaped as
// a URI>". The file is replaced whole (a new file in the trash directory,
// renamed over it), other lines kept as they are; a file larger than
// kMostDirectorySizesBytes is left alone. Each returns 0 or an errno value,
// and a failure leaves no file of ours behind.

inline constexpr std::size_t kMostDirectorySizesBytes = 8u << 20;

// Adds the line of the folder `trashName`, in place of one it had.
// `trash`: the trash directory (the folder holding files/ and info/).
int AddDirectorySize(int trash, std::string_view trashName, std::uint64_t bytes, std::time_t infoTime);

// Drops the line of the folder `trashName`, if there is one.
int DropDirectorySize(int trash, std::string_view trashName);

}  // namespace quillfen
