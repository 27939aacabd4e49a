#!/usr/bin/env bash
# Installs every Debian package that building, testing and running Quillfen needs.
# Idempotent: quiet and quick when everything is already there.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev libsimpleini-dev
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
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
