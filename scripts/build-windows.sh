#!/usr/bin/env bash
# Cross-builds the command line for Windows with Debian's mingw-w64, 64- and
# 32-bit, into build-windows-x86_64/ and build-windows-i686/ (static
# programs, no DLL beside them; quillfen.exe at the top of each). With
# --test, runs each build's tests under Wine through ctest, in a Wine prefix
# made fresh for the run (wineboot -i), with Wine's messages off and no
# display. Extra arguments go to cmake. QUILLFEN_WINDOWS_ARCHS chooses the
# builds ("x86_64 i686" by default).
set -euo pipefail
cd "$(dirname "$0")/.."

test=false
args=()
for arg in "$@"; do
  if [ "$arg" = --test ]; then test=true; else args+=("$arg"); fi
done
read -r -a archs <<<"${QUILLFEN_WINDOWS_ARCHS:-x86_64 i686}"
jobs="${QUILLFEN_JOBS:-$(nproc)}"

for arch in "${archs[@]}"; do
  command -v "$arch-w64-mingw32-g++-posix" >/dev/null ||
    { echo "build-windows: $arch-w64-mingw32-g++-posix not found (Debian: g++-mingw-w64-${arch/_/-}-posix)" >&2; exit 1; }
  dir="build-windows-$arch"
  # One prefix per build folder and run: a test never sees what another
  # run's tests left in the registry or the recycle bin.
  prefix="${QUILLFEN_WINE_PREFIX_BASE:-/tmp/qf-wine-$(id -u)}-$(basename "$PWD")-$arch"
  cmake -S . -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchain-mingw-$arch.cmake" \
        -DQUILLFEN_WINE_PREFIX="$prefix" "${args[@]}" >/dev/null
  cmake --build "$dir" -j "$jobs"
  # Static: the program loads no DLL of the compiler's (libstdc++, libgcc,
  # winpthread), only the system's own.
  if [ -e "$dir/quillfen.exe" ]; then
    if runtime=$("$arch-w64-mingw32-objdump" -p "$dir/quillfen.exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | grep -i '^lib'); then
      echo "build-windows: $dir/quillfen.exe needs DLLs that are not the system's: $runtime" >&2
      exit 1
    fi
  fi
  if $test; then
    command -v wine >/dev/null || { echo "build-windows: wine not found (Debian: wine, wine64, wine32)" >&2; exit 1; }
    # A server still running for an earlier run's prefix goes first.
    env WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
    rm -rf "$prefix"
    winearch=win64
    [ "$arch" = i686 ] && winearch=win32
    env -u DISPLAY -u WAYLAND_DISPLAY WINEARCH=$winearch WINEPREFIX="$prefix" WINEDEBUG=-all wineboot -i >/dev/null 2>&1
    # Chinese texts as a Taiwanese system shows them, where the locale exists.
    if locale -a 2>/dev/null | grep -qix 'zh_TW\.utf-\?8'; then export LC_ALL=zh_TW.UTF-8; fi
    ctest --test-dir "$dir" --output-on-failure -j "$jobs"
  fi
done
