#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "core/folder_table.h"
#include "core/guard_table.h"
#include "core/result_row.h"
#include "platform/git_repositories.h"

namespace quillfen {

// What a search's walk met that guards rows, beside what its folder rows'
// contents say.
struct GuardSigns {
  std::string_view startFolder;  // ends with '/'
  // Folders (full paths, ending in '/') holding a `.quillfen-keep`, met
  // outside the matched folders.
  std::vector<std::string_view> keepFolders;
  bool gitSeen = false;  // a `.git` was met somewhere below the start folder
  // Every entry of every folder a row lies in was seen. A stop can end the
  // reading of a folder midway, before its `.git` or `.quillfen-keep`: the
  // guards then look for them on disk instead.
  bool complete = true;
};

// Finds each row's guard, marks the guarded rows and returns why each is,
// sealed: a folder holding a `.git` of its own or a `.quillfen-keep`; a row
// in or below a folder holding a `.quillfen-keep` (above the start folder
// too); a file tracked by its repository, or a folder holding one; any row
// of a repository whose index could not be read. Git is
// asked only where some repository may hold a row, each repository's index
// read once through `git`.
GuardTable GuardRows(std::vector<ResultRow>& rows, const FolderTable& folders, const GuardSigns& signs,
                     GitRepositories& git);

// Notes, in each folder row's contents, whether `ignored` (a repository's
// ignore rules) ignores it: the row's evidence of being junk.
void NoteGitIgnored(const std::vector<ResultRow>& rows, FolderTable& folders,
                    const std::function<bool(std::string_view path, bool folder)>& ignored);

}  // namespace quillfen
