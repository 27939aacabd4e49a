#pragma once

#include <string>
#include <string_view>

namespace quillfen {

// Windows names are UTF-16 code units, which need not pair up; the rest of
// the program keeps names as UTF-8 bytes. The two forms map one to one: a
// lone surrogate becomes its three-byte form (ED A0..BF xx, as if it were a
// character), so that every name Windows gives comes back to the very same
// code units, and no two names share a byte form.
std::string Utf8FromWide(std::wstring_view wide);

// The code units of `bytes`: the inverse of Utf8FromWide. Bytes that are no
// sequence of that form (which no name Windows gave can hold) become one
// U+FFFD each; such a path names no file that a walk could have listed.
std::wstring WideFromUtf8(std::string_view bytes);

// A path of the program's form ('/' between names, "C:/" a drive's root,
// "//server/share/" a share) as Win32 calls take it: '\' between names and,
// for an absolute path, the "\\?\" form that has no length limit and takes
// every name as it is (no trailing dot or space dropped, no device name
// read into it). A relative path keeps its form, only its separators turned.
std::wstring SystemPath(std::string_view path);

// A path Win32 gave, in the program's form: the "\\?\" (or "\\?\UNC\")
// prefix dropped and '\' read as '/'. Windows names hold neither, so
// SystemPath and ProgramPath undo each other.
std::string ProgramPath(std::wstring_view path);

}  // namespace quillfen
