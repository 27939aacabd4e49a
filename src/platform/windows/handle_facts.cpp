#include "platform/windows/handle_facts.h"

#include <windows.h>

#include <cerrno>

#include "platform/windows/file_facts.h"

namespace quillfen {

std::optional<HandleFacts> FactsOf(NativeHandle handle) {
  FileFacts facts;
  if (const int error = ReadFileFacts(handle, facts); error != 0) {
    errno = error;
    return std::nullopt;
  }
  return HandleFacts{.identity = facts.identity,
                     .stamp = facts.stamp,
                     .attributes = facts.attributes,
                     .folder = facts.folder() && !facts.reparsePoint(),
                     .reparse = facts.reparsePoint(),
                     .readOnly = (facts.attributes & FILE_ATTRIBUTE_READONLY) != 0,
                     .size = facts.bytes,
                     .links = facts.links};
}

}  // namespace quillfen
