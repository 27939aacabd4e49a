#!/usr/bin/env bash
# Sets everything up, builds and starts Quillfen.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh -DCMAKE_BUILD_TYPE=Release
program="${QUILLFEN_BUILD_DIR:-build}/src/ui/quillfen"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display to show the window on; run it under a virtual one: xvfb-run -a $program" >&2
  exit 1
fi
exec "$program"
