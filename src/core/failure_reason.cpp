#include "core/failure_reason.h"

#include <new>
#include <stdexcept>
#include <system_error>

#include "core/system_reason.h"

namespace quillfen {

std::string FailureReason(const std::exception_ptr& error) noexcept {
  if (!error) return {};
  try {
    std::rethrow_exception(error);
  } catch (const std::bad_alloc&) {
    try {
      return "記憶體不足";
    } catch (...) {
      return {};
    }
  } catch (const std::system_error& e) {
    try {
      // What starting a thread meets when the system has no more to give.
      if (e.code() == std::errc::resource_unavailable_try_again) return "系統資源暫時不足";
      // The system's own words are English: its errno value reads as the table has it.
      const std::error_category& category = e.code().category();
      if (category == std::generic_category() || category == std::system_category()) {
        return SystemErrorReason(e.code().value());
      }
      return e.what();
    } catch (...) {
      return {};
    }
  } catch (const std::exception& e) {
    try {
      return e.what();
    } catch (...) {
      return {};
    }
  } catch (...) {
    try {
      return "未知的錯誤";
    } catch (...) {
      return {};
    }
  }
}

}  // namespace quillfen
