#pragma once

#include <span>
#include <string>

namespace quillfen {

// What the program was started in, for choosing the folder it opens at.
struct StartPlace {
  std::string workingFolder;  // absolute
  std::string programFolder;  // ends with '/'
  bool installed = false;     // see InstalledProgram
  std::string lastFolder;     // LastFolder of an installed copy's settings; may be empty
  std::string home;           // the user's home folder; may be empty
};

// What the command line asks for.
struct StartAction {
  enum class Kind { kOpen, kHelp, kVersion, kUsageError };
  Kind kind = Kind::kOpen;
  std::string folder;  // kOpen: the text for edtDir, raw bytes, absolute, ending with '/'
  std::string error;   // kUsageError: what is wrong, a sentence of cli/usage_texts
};

// The rule of `quillfen [--help | --version | FOLDER]`, given the arguments
// after the program's name (Qt's own options already taken out).
//
// --help and --version win wherever they stand before "--". Any other
// argument starting with '-' is an unknown option, and more than one folder
// is an error. "--" makes the next argument a folder even if it starts with
// '-'. FOLDER is a path, taken from the working folder when relative ("."
// components and repeated slashes are dropped; ".." stays, as a link may lie
// below it), or a file URL with an empty host or "localhost", whose %XX
// escapes are decoded to the exact bytes. A folder that does not exist is
// still opened at: the search then says it is not there.
//
// Without a folder, a portable copy opens at its own folder; an installed
// one at its last search's folder, else at the home folder (else its own).
StartAction ChooseStartAction(std::span<const std::string> arguments, const StartPlace& place);

// How many of argv's first entries (the program's name included) Qt may
// take its own options from: those before the first "--". Qt looks for
// them everywhere, "--" or not, so a folder named like one (-reverse) would
// be taken away, or abort the program (-platform with a bad name).
int QtArgumentCount(int argc, const char* const* argv);

}  // namespace quillfen
