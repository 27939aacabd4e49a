#!/usr/bin/env bash
# Sets everything up, builds the program (not its tests or benchmarks) and starts Quillfen.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
dir="${QUILLFEN_BUILD_DIR:-build}"
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
# The launcher and the window's program it starts: nothing else is needed to run.
cmake --build "$dir" --target quillfen quillfen_window
program="$dir/src/ui/quillfen"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display to show the window on; run it under a virtual one: xvfb-run -a $program" >&2
  exit 1
fi
exec "$program"
