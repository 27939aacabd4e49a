#!/usr/bin/env bash
# The window's whole frame, title bar included, lies on the screen when a real
# window manager draws it: openbox on a 1366×768 screen, Qt scaled 1.5 times
# (the window is then taller than the screen and must shrink to fit).
# Skipped (77) where Xvfb, openbox or the X tools are not installed.
set -euo pipefail
program=$1
for tool in Xvfb openbox xdotool xprop xwininfo; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed: skipped"; exit 77; }
done

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Waits up to 40 s for a command to succeed: the X server, the window manager
# and the window come up at their own pace.
await() {
  for _ in $(seq 400); do
    if "$@" >/dev/null 2>&1; then return 0; fi
    sleep 0.1
  done
  echo "gave up waiting for: $*" >&2
  return 1
}

Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
await test -s "$work/display"
export DISPLAY=":$(head -n1 "$work/display")"
# The server takes connections before the window manager may start; a
# window manager that still could not open the display (a loaded machine)
# is started again.
await xprop -root
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
for attempt in 1 2 3; do
  HOME=$work openbox 2>/dev/null &
  wm=$!
  pids+=($wm)
  await sh -c "xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' || ! kill -0 $wm"
  if wm_ready; then break; fi
  kill -0 "$wm" 2>/dev/null && exit 1  # running, yet no window manager: a real failure
  [ "$attempt" = 3 ] && { echo "openbox could not start" >&2; exit 1; }
done

HOME=$work XDG_CONFIG_HOME=$work/config QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=1.5 "$program" "$work" 2>/dev/null &
pids+=($!)
await xdotool search --name '^Quillfen - '
window=$(xdotool search --name '^Quillfen - ' | head -n1)
await sh -c "xwininfo -id $window | grep -q IsViewable"
await sh -c "xprop -id $window _NET_FRAME_EXTENTS | grep -q ="

read -r left right top bottom < <(xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
x=$(xwininfo -id "$window" | sed -n 's/.*Absolute upper-left X: *//p')
y=$(xwininfo -id "$window" | sed -n 's/.*Absolute upper-left Y: *//p')
width=$(xwininfo -id "$window" | sed -n 's/^ *Width: *//p')
height=$(xwininfo -id "$window" | sed -n 's/^ *Height: *//p')
frame="$((x - left)),$((y - top)) to $((x + width + right)),$((y + height + bottom))"
echo "frame from $frame on a 1366x768 screen"
if ((x - left < 0 || y - top < 0 || x + width + right > 1366 || y + height + bottom > 768)); then
  echo "the frame is not wholly on the screen" >&2
  exit 1
fi
