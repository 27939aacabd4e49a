# 64-bit Windows with mingw-w64 (see toolchain-mingw.cmake).
set(QUILLFEN_MINGW_ARCH x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw.cmake)
