#pragma once

namespace quillfen {

// The errno value that names the cause of the Win32 error `error`, so that
// the layers above read one kind of cause on both systems (core's texts are
// written for errno values). An error with no near errno value is EIO.
int ErrnoFromWindows(unsigned long error);

// ErrnoFromWindows(GetLastError()).
int LastErrno();

// ErrnoFromWindows of the Win32 error an NTSTATUS stands for.
int ErrnoFromStatus(long status);

}  // namespace quillfen
