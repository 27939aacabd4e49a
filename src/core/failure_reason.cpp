#include "core/failure_reason.h"

#include <new>
#include <stdexcept>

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
