#pragma once

#include <exception>
#include <string>

namespace quillfen {

// Why a job failed, for the user: "記憶體不足" when memory ran out,
// "系統資源暫時不足" when no thread could be started, a system call's
// errno value as SystemErrorReason words it, else the exception's own text.
// Never throws: it runs where memory may be short, and at worst it gives an
// empty text.
std::string FailureReason(const std::exception_ptr& error) noexcept;

}  // namespace quillfen
