#pragma once

#include "platform/file_identity.h"
#include "platform/native_handle.h"

struct statx;

namespace quillfen {

// A file's identity and stamp read in one system call. It names Linux's
// statx, so only platform code includes this header; core sees the plain
// data of file_identity.h.

// One entry as a single statx call saw it.
struct StampedFile {
  FileIdentity identity;
  FileStamp stamp;
  bool folder = false;
};

// The statx call ReadStampedFile makes; tests pass one that hides the birth
// time or shifts a time, to stand for a file system without birth times or a
// reused inode.
using StatxCall = int (*)(int folder, const char* name, int flags, unsigned int mask, struct statx* buffer);

// Reads the entry `name` of `folder` without following a link. Returns 0 or
// an errno value (ENODATA when the file system did not give its type, inode,
// size and change time). `call`: the statx call to make, the system's when null.
int ReadStampedFile(NativeHandle folder, const char* name, StampedFile& file, StatxCall call = nullptr);

}  // namespace quillfen
