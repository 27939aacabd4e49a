# The Windows build, cross-compiled with Debian's mingw-w64 (g++ with POSIX
# threads, so std::thread and std::mutex work) for the processor that
# QUILLFEN_MINGW_ARCH names (x86_64 or i686), included by the two toolchain
# files beside this one. The programs are linked statically, the compiler's
# own libraries included, so that a program runs with no DLL beside it.
#
# Programs built here run under Wine: ctest starts each test through
# CMAKE_CROSSCOMPILING_EMULATOR, in the Wine prefix QUILLFEN_WINE_PREFIX
# (scripts/build-windows.sh chooses one and makes it), with Wine's own
# messages off and no display, so a test never opens a window.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${QUILLFEN_MINGW_ARCH})
set(triple ${QUILLFEN_MINGW_ARCH}-w64-mingw32)

set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

set(QUILLFEN_WINE_PREFIX "/tmp/qf-wine-${QUILLFEN_MINGW_ARCH}" CACHE PATH "The Wine prefix the tests run in")
set(CMAKE_CROSSCOMPILING_EMULATOR env -u DISPLAY -u WAYLAND_DISPLAY WINEPREFIX=${QUILLFEN_WINE_PREFIX} WINEDEBUG=-all wine)
