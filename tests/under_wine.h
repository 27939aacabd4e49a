#pragma once

#ifdef _WIN32
#include <windows.h>
#endif

namespace quillfen::testing {

// Whether this Windows program runs under Wine rather than Windows: Wine's
// ntdll has a function Windows' lacks. False on Linux.
inline bool UnderWine() {
#ifdef _WIN32
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
  return false;
#endif
}

}  // namespace quillfen::testing

// Skips a test that only Windows itself can settle, because Wine does not
// do what Windows does there; `why` names what Wine lacks.
#define QUILLFEN_SKIP_UNDER_WINE(why)                                                         \
  do {                                                                                         \
    if (::quillfen::testing::UnderWine()) GTEST_SKIP() << "only Windows can settle this: " << (why); \
  } while (false)
