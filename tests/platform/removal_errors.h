#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <variant>

#include "platform/removal_error.h"

namespace quillfen {

// How a failure reads in a test's message.
inline std::ostream& operator<<(std::ostream& out, const RemovalError& error) {
  out << "{cause " << static_cast<int>(error.cause) << ", action " << static_cast<int>(error.action) << ", code "
      << error.code << ", path \"" << error.path << "\"";
  if (!error.journal.empty()) out << ", journal \"" << error.journal << "\"";
  if (!error.keptAs.empty()) out << ", kept as \"" << error.keptAs << "\"";
  return out << "}";
}

// A pass's failure (core's RemovalFailure::error): the error, or the words.
inline std::ostream& operator<<(std::ostream& out, const std::variant<RemovalError, std::string>& why) {
  if (const auto* error = std::get_if<RemovalError>(&why)) return out << *error;
  return out << std::get<std::string>(why);
}

namespace testing {

// The failure a test expects: `cause` while doing `action` to `path`, with
// the errno value `code` where the cause has one.
inline RemovalError Failure(RemovalAction action, std::string_view path, RemovalCause cause, int code = 0) {
  RemovalError error;
  error.cause = cause;
  error.action = action;
  error.code = code;
  error.path = path;
  return error;
}

// The action of a pass that recycles, or not.
inline RemovalAction ActionOf(bool recycle) { return recycle ? RemovalAction::kTrash : RemovalAction::kDelete; }

}  // namespace testing
}  // namespace quillfen
