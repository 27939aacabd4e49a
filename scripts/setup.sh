#!/usr/bin/env bash
# Installs every Debian package that building, testing and running Quillfen needs.
# Idempotent: quiet and quick when everything is already there.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev libsimpleini-dev libgit2-dev
  git  # tests make real repositories
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-arphic-uming qt6-translations-l10n
  xvfb xauth
  dpkg-dev file appstream
  lintian desktop-file-utils  # the package's checks
  trash-cli  # tests list and restore trashed files with a real trash client
  at-spi2-core python3-pyatspi dbus  # a real screen-reader client reads the window in a test
  openbox xdotool x11-utils  # a test places the window under a real window manager
)
if [ "${QUILLFEN_BENCH_TOOLS:-0}" = 1 ]; then
  packages+=(bfs fd-find findutils hyperfine python3)
fi
# The Windows build (scripts/build-windows.sh): mingw-w64 and GoogleTest's
# source to build, Wine 64- and 32-bit to run the tests.
if [ "${QUILLFEN_WINDOWS_TOOLS:-0}" = 1 ]; then
  packages+=(g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix googletest wine wine64 wine32:i386)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "setup: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo=(sudo)
fi
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# 32-bit Wine is a package of the i386 architecture, which the package lists
# must hold before it can be found.
if [[ " ${missing[*]} " == *":i386 "* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${sudo[@]}" dpkg --add-architecture i386
fi
# Another apt or an unattended upgrade may hold the package locks: wait for
# them, saying so, rather than fail at once. apt-get install waits for the
# dpkg lock itself; update does not wait for the lists' lock, so it is tried
# again while that lock is what stops it.
lock_wait=600
wait_lock=(-o "DPkg::Lock::Timeout=$lock_wait")
waited=0
until output=$("${sudo[@]}" apt-get "${wait_lock[@]}" update -qq 2>&1); do
  if ! grep -q '/var/lib/apt/lists/lock' <<<"$output" || [ "$waited" -ge "$lock_wait" ]; then
    echo "$output" >&2
    exit 1
  fi
  [ "$waited" -eq 0 ] && echo "setup: another package manager holds the package lists; waiting for it (up to $((lock_wait / 60)) minutes)" >&2
  sleep 5
  waited=$((waited + 5))
done
[ -n "$output" ] && echo "$output" >&2
echo "setup: waiting for the package lock if another package manager holds it (up to $((lock_wait / 60)) minutes)"
"${sudo[@]}" apt-get "${wait_lock[@]}" install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
