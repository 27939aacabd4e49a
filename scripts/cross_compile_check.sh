#!/usr/bin/env bash
# CI: compiles every source of src/text and src/core, and each of their
# headers alone, for Windows with mingw-w64 g++ (64- and 32-bit, POSIX
# threads), so that core keeps no POSIX type or call. Only what core may see
# is on the include path (text, platform's headers, core), as the build's own
# include rules have it. The objects are thrown away: the Windows build
# itself is scripts/build-windows.sh; this check adds what that build does
# not see (each header alone, and POSIX types that mingw would compile).
# Installs the compilers when they are missing.
#
# mingw has <sys/types.h>, so a dev_t or ino_t still compiles there, as a
# narrower number that makes different files look the same. So every file
# those compiles read of ours is also searched for POSIX types and headers.
set -euo pipefail
cd "$(dirname "$0")/.."

compilers=(x86_64-w64-mingw32-g++-posix i686-w64-mingw32-g++-posix)
packages=(g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix)
flags=(-std=c++20 -Wall -Wextra -Wpedantic -Werror)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "cross-compile: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
    sudo=(sudo)
  fi
  echo "cross-compile: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  # Another apt run (a set-up beside this one) holds the lock: wait for it.
  apt=("${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 -y -qq --no-install-recommends)
  if ! "${apt[@]}" install "${missing[@]}" >/dev/null 2>&1; then
    "${apt[@]}" update
    "${apt[@]}" install "${missing[@]}" >/dev/null
  fi
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Core's view of the tree: links to the three folders it may include from.
mkdir "$work/include"
for layer in text platform core; do ln -s "$PWD/src/$layer" "$work/include/$layer"; done

# Each translation unit: a source, or a header included alone.
units=()
for f in src/text/*.cpp src/core/*.cpp; do [ -e "$f" ] && units+=("$f"); done
for f in src/text/*.h src/core/*.h; do
  unit="$work/headers/${f#src/}.cpp"
  mkdir -p "$(dirname "$unit")"
  printf '#include "%s"\n' "${f#src/}" >"$unit"
  units+=("$unit")
done

compile() {  # compiler unit: prints one line when it fails, with the compiler's words below
  local compiler=$1 unit=$2 log
  log=$(mktemp "$work/log.XXXXXX")
  if ! "$compiler" "${flags[@]}" -I"$work/include" -c "$unit" -o "$log.o" -MMD -MF "$log.d" >"$log" 2>&1; then
    { echo "cross-compile: FAILED ($compiler): ${unit#"$work/headers/"}"; sed 's/^/  /' "$log"; } >"$log.failed"
  fi
  rm -f "$log" "$log.o"
}

for compiler in "${compilers[@]}"; do
  command -v "$compiler" >/dev/null || { echo "cross-compile: $compiler not found" >&2; exit 1; }
  for unit in "${units[@]}"; do
    compile "$compiler" "$unit" &
    while [ "$(jobs -rp | wc -l)" -ge "$(nproc)" ]; do wait -n || true; done
  done
done
wait

# What the compiles read of ours (their sources and every header of ours
# they include), searched without comments.
posix='\<(dev_t|ino_t|ssize_t|off_t|mode_t|pid_t|uid_t|DT_[A-Z]+|O_[A-Z]+)\>|#include <(sys/|unistd\.h|fcntl\.h|dirent\.h)'
shopt -s nullglob
depends=("$work"/log.*.d)
for file in $([ ${#depends[@]} -eq 0 ] || cat "${depends[@]}" | tr ' \\' '\n\n' | grep -v ':$' | grep -v "^$work/headers/" |
              grep -E "^(src/|$work/include/)" | sed "s|^$work/include/|src/|" | sort -u); do
  if found=$(sed 's|//.*$||' "$file" | grep -nE "$posix"); then
    { echo "cross-compile: FAILED: $file holds POSIX types or headers, which core may not see"; sed 's/^/  /' <<<"$found"; } \
      >"$work/log.posix.$(basename "$file").failed"
  fi
done

failed=("$work"/log.*.failed)
if [ ${#failed[@]} -gt 0 ]; then
  cat "${failed[@]}" >&2
  echo "cross-compile: ${#failed[@]} failed (of ${#units[@]} files, each for ${#compilers[@]} compilers)" >&2
  exit 1
fi
echo "cross-compile: ${#units[@]} files of src/text and src/core compile for ${compilers[*]}, free of POSIX types"
