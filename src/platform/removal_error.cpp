/*
 * Turns errno values into removal causes, whose meaning depends on the action.
 */
#include "platform/removal_error.h"

#include <cerrno>

#include "platform/error_codes.h"

namespace quillfen {

RemovalError ErrorOf(RemovalAction action, std::string_view path, int code) {
  RemovalCause cause = RemovalCause::kSystem;
  // The restore cases come first, since ESTALE would otherwise end as kNotListedFile for them too.
  if (action == RemovalAction::kRestore && code == EEXIST) {
    cause = RemovalCause::kPlaceTaken;
  } else if (action == RemovalAction::kRestore && code == ESTALE) {
    cause = RemovalCause::kOriginalFolderChanged;
  } else if (action == RemovalAction::kRestore && code == ENOENT) {
    cause = RemovalCause::kNoLongerInTrash;
  } else if (code == ESTALE) {
    cause = RemovalCause::kNotListedFile;
  }
  // The number is kept only where the cause does not already say it: ENOENT gives code 0 for
  // kRestore, but kSystem with code ENOENT for kDelete.
  return {.cause = cause,
          .action = action,
          .code = cause == RemovalCause::kSystem ? code : 0,
          .path = std::string(path),
          .journal = {},
          .keptAs = {}};
}

RemovalError ErrorOf(RemovalAction action, std::string_view path, RemovalCause cause) {
  return {.cause = cause, .action = action, .code = 0, .path = std::string(path), .journal = {}, .keptAs = {}};
}

}  // namespace quillfen
