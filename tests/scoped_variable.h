#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace quillfen::testing {

// Sets an environment variable, or unsets it for a null value, for the
// object's lifetime, and puts back what was there.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    Set(value);
  }
  ScopedVariable(const char* name, const std::string& value) : ScopedVariable(name, value.c_str()) {}
  ~ScopedVariable() { Set(old_ ? old_->c_str() : nullptr); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  void Set(const char* value) {
    if (value != nullptr) {
#ifdef _WIN32
      _putenv_s(name_, value);
#else
      ::setenv(name_, value, 1);
#endif
    } else {
#ifdef _WIN32
      _putenv_s(name_, "");  // an empty value removes it
#else
      ::unsetenv(name_);
#endif
    }
  }

  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace quillfen::testing
