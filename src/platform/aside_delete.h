#pragma once

#include <string>
#include <string_view>

#include "platform/file_identity.h"
#include "platform/removal_site.h"

namespace quillfen {

// Deleting by moving aside. Unlinking by name after a look would remove
// whatever was swapped in between; so an entry is first renamed, in its own
// folder, to a name of our own (the journal's, when the pass keeps one),
// checked there, where no one else would put anything, and only then
// deleted. What must not go is put back under its own name.

// Moves the entry `name` of `parent` aside, never over another name:
// 0 or an errno value; `aside` receives the name it took.
int MoveAside(const RemovalSite& site, int parent, const std::string& name, std::string& aside);

// Puts the entry moved aside as `aside` back under `name` of `parent` (the
// folder `folder` below the start). Should that name have been taken
// meanwhile, the entry keeps the aside name rather than replace anything:
// the result is then where it is, else empty.
std::string PutBack(const RemovalSite& site, int parent, std::string_view folder, const std::string& aside,
                    const std::string& name);

// Deletes the entry `name` of `parent` (the folder `folder` below the start)
// if it is the file `identity` stamped `stamp` and its folder is still in
// its place: 0, or ESTALE when it is not, or the errno value of a step that
// failed. Anything that did not go is back under its name, or, where that
// was taken, at `keptAs`.
int DeleteAside(const RemovalSite& site, int parent, std::string_view folder, const std::string& name,
                FileIdentity identity, ListedStamp stamp, std::string& keptAs);

}  // namespace quillfen
