#!/usr/bin/env bash
# Reads the running window with a real assistive-technology client: the
# program under Xvfb with Qt's AT-SPI bridge, on a private D-Bus session with
# its own accessibility bus, read by pyatspi (read_window.py). Exits 77
# (skipped) only when one of those tools is not installed.
#   read_window.sh PROGRAM
set -euo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)
launcher=/usr/libexec/at-spi-bus-launcher
# Debian's own python has pyatspi; another python3 may come first on PATH.
python=/usr/bin/python3

if [ "${1:-}" != --inside ]; then
  skip() { echo "skipped: $* is not installed" >&2; exit 77; }
  [ -x "$launcher" ] || skip "at-spi2-core ($launcher)"
  command -v dbus-run-session >/dev/null || skip "dbus (dbus-run-session)"
  command -v Xvfb >/dev/null || skip "xvfb (Xvfb)"
  [ -x "$python" ] && "$python" -c 'import pyatspi' 2>/dev/null || skip "python3-pyatspi"

  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  # A portable copy keeps its Setting.ini beside itself, here.
  mkdir -p "$work/bin" "$work/tree/sub"
  cp "$program" "$work/bin/quillfen"
  cp "$(dirname "$program")/quillfen-window" "$work/bin/quillfen-window"
  : >"$work/tree/a.bak"
  printf '12345' >"$work/tree/b.bak"
  : >"$work/tree/sub/c.obj"
  : >"$work/tree/keep.txt"
  export HOME=$work XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime
  mkdir -m 700 "$work/runtime"
  dbus-run-session -- "$0" --inside "$work"
  exit $?
fi

work=$2
pids=()
# The program first, then the buses and the display it uses, each waited for.
cleanup() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
    wait "${pids[i]}" 2>/dev/null || true
  done
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(head -n1 "$work/display")

"$launcher" --launch-immediately &
pids+=($!)
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb "$work/bin/quillfen" "$work/tree" &
pids+=($!)
timeout 120 "$python" "$here/read_window.py" "$work/tree"
