#pragma once

#include <string>
#include <string_view>

#include "core/removal_pass.h"
#include "platform/removal_error.h"

namespace quillfen {

// The sentences both front ends say when a file could not be removed or put
// back, made from the typed errors platform returns.

// "無法刪除「PATH」：REASON", "無法將「PATH」丟到資源回收筒：REASON" or
// "無法復原「PATH」：REASON", by the error's action; a folder row that could
// not go back under its own name also says where it is now.
std::string RemovalErrorText(const RemovalError& error);

// A pass's failure for the user: its error's sentence, or the words its job
// or its record failed with.
std::string RemovalFailureText(const RemovalFailure& failure);

// The reason shown for an errno value: SystemErrorReason's words, but
// ESTALE, EXDEV, EUSERS and EKEYREJECTED read as the causes they once stood
// for (not the listed file, no usable trash, a trash not ours alone), as
// they always have, wherever such a value comes from, and ENOENT names the
// file.
std::string SystemReason(int code);

// The record of the last trash pass in the state folder `folder` could not
// be written or read (`code`): its undo will not outlive the program.
std::string RecordFailureText(std::string_view folder, int code);

}  // namespace quillfen
