#pragma once

#include "platform/folder_tree_removal.h"
#include "platform/native_handle.h"

namespace quillfen {

// How an entry held open is deleted: where the system has it, with POSIX
// semantics (the name goes at once, even while others hold the file open)
// and ignoring the read-only attribute; else the classic way, which deletes
// at the last close and refuses a read-only file, whose attribute is then
// cleared by handle first and put back if the delete still fails.
enum class DispositionForm : std::uint8_t { kPosix, kClassic };

// The form this process uses: kPosix until the system refuses it once
// (Windows before 10 1709, file systems other than NTFS, Wine: error 87),
// then kClassic for good.
DispositionForm CurrentDispositionForm();

// Deletes the entry open as `handle` (opened with DELETE and
// FILE_WRITE_ATTRIBUTES access, not following a reparse point: a link goes
// as itself). `readOnly`: the entry carries FILE_ATTRIBUTE_READONLY, with
// `attributes` all it carries. Returns 0 or the Win32 error. The name is gone
// once the handle is closed (at once with POSIX semantics).
unsigned long DeleteByHandle(NativeHandle handle, bool readOnly, std::uint32_t attributes);

// Removes everything inside the folder open as `folder` (opened with
// FILE_LIST_DIRECTORY, held without FILE_SHARE_DELETE) from the bottom up,
// and leaves the folder, empty, to the caller. Every folder inside is opened
// from its parent's handle, without following a reparse point and without
// letting anyone rename it while it is held; a reparse point (junction,
// symbolic link) is deleted as itself and never entered, a volume's mount
// point ends the removal (kHoldsMount: what is left stays), and a folder on
// another volume than `folder`'s is never entered (kMountMet).
// Since no held folder can be moved, what is emptied is always the tree
// below `folder`. On a failure or a stop what is left stays in place.
FolderTreeOutcome RemoveFolderTreeByHandle(NativeHandle folder, const FolderRemovalSteps& steps);

}  // namespace quillfen
