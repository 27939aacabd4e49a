#include "platform/stamped_file.h"

#include "platform/windows/file_facts.h"
#include "platform/windows/relative_open.h"

#include <windows.h>

namespace quillfen {

// `call` stands for Linux's statx and has no meaning here: Windows keeps a
// creation time on every file system it writes, so the stamp is always one.
int ReadStampedFile(NativeHandle folder, const char* name, StampedFile& file, StatxCall /*call*/) {
  int error = 0;
  const FileHandle handle = OpenRelative(
      folder, name,
      {.access = FILE_READ_ATTRIBUTES, .share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
       .disposition = FILE_OPEN, .options = 0},
      &error);
  if (!handle.ok()) return error;
  FileFacts facts;
  if (const int failed = ReadFileFacts(handle.native(), facts); failed != 0) return failed;
  file = {.identity = facts.identity,
          .stamp = FileStampOfCreation(facts.creationTicks, facts.bytes),
          .folder = facts.folder() && !facts.reparsePoint()};
  return 0;
}

}  // namespace quillfen
