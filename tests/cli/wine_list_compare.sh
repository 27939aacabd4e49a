#!/usr/bin/env bash
# The same tree listed by the Linux program and by the Windows one under
# Wine: `--list -0 --masks '*'` must give the same rows, byte for byte, once
# the Windows rows' "Z:" is dropped and their '\' read as '/'. The tree holds
# what a Windows walk gets wrong most easily: Chinese names, a path longer
# than MAX_PATH, names Windows reserves or trims (con.txt, "trail."), a
# symbolic link to a file and one to a folder (a junction's stand-in: Wine
# shows it as a reparse point, never to be entered), read-only files.
#
# Usage: wine_list_compare.sh LINUX_PROGRAM WINDOWS_PROGRAM.exe...
# Each Windows program there (64- and 32-bit) is compared; exits 77
# (skipped) when none is there, or Wine is not.
set -euo pipefail

linux=$1
shift
windows=()
for program in "$@"; do [ -e "$program" ] && windows+=("$program"); done
if [ ! -x "$linux" ]; then echo "no Linux program at $linux" >&2; exit 1; fi
if [ ${#windows[@]} -eq 0 ]; then echo "skipped: no Windows program at $* (bash scripts/build-windows.sh)"; exit 77; fi
if ! command -v wine >/dev/null; then echo "skipped: wine is not installed"; exit 77; fi

# Wine sees / as Z:\, so the tree lies under a path both read.
work=$(mktemp -d /tmp/qf-wine-list.XXXXXX)
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
# A prefix of its own, made once and kept: its first start takes a while.
export WINEPREFIX="${WINEPREFIX:-/tmp/qf-wine-list-prefix-$(id -u)}" WINEDEBUG=-all
unset DISPLAY WAYLAND_DISPLAY
. "$(dirname "$0")/wine_prefix.sh"
ready_wine_prefix
tree=$work/tree
mkdir -p "$tree"

mk() { mkdir -p "$(dirname "$tree/$1")"; printf '%s' "${2:-x}" >"$tree/$1"; }
mk "中文/垃圾.bak" "備份"
mk "中文/資料夾/物件.obj" "0123456789"
mk "混合 Mixed/Ünïcödé.tmp"
# Over MAX_PATH: ten folders of 30 characters below the tree.
long=$(printf 'd%.0s' {1..29})
deep=""
for i in 0 1 2 3 4 5 6 7 8 9; do deep="$deep$long$i/"; done
mk "${deep}far.obj" "far"
# Reserved or trimmed on Windows, plain names on Linux.
for name in con.txt CON aux.c nul com1.obj "trail." "space " ".hidden"; do mk "names/$name"; done
# Links: none is followed.
mk "links/target.txt" "target"
mkdir -p "$tree/links/folder/inside"
mk "links/folder/inside/no.obj"
ln -s target.txt "$tree/links/file-link"
ln -s folder "$tree/links/folder-link"
# Wine 8 leaves a link to nothing out of every listing (Windows lists it):
# its row is expected on Linux only.
ln -s missing "$tree/links/dangling-link"
# Read-only files, and a read-only folder's own.
mk "readonly/ro.txt" "ro"
chmod 444 "$tree/readonly/ro.txt"
mk "readonly/locked/in.txt" "in"
chmod 555 "$tree/readonly/locked"

"$linux" --list -0 --masks '*' "$tree" >"$work/linux.all"
python3 - "$work/linux.all" "$work/linux.rows" "$tree/links/dangling-link" <<'PY'
import sys
rows = open(sys.argv[1], 'rb').read()
dangling = sys.argv[3].encode() + b'\0'
if dangling not in rows:
    sys.exit('the Linux program did not list the link to nothing')
open(sys.argv[2], 'wb').write(rows.replace(dangling, b'', 1))
PY
winpath="Z:$(printf '%s' "$tree" | tr '/' '\\')"
status=0
for program in "${windows[@]}"; do
  wine "$program" --list -0 --masks '*' "$winpath" >"$work/wine.rows" 2>"$work/wine.err" || {
    echo "$program failed:" >&2
    cat "$work/wine.err" >&2
    status=1
    continue
  }
  # The Windows rows in the Linux form: "Z:" dropped, '\' read as '/'.
  python3 - "$work/wine.rows" "$work/wine.as-linux" <<'PY'
import sys
rows = open(sys.argv[1], 'rb').read()
out = b''.join((r[2:] if r.startswith(b'Z:') else b'?' + r).replace(b'\\', b'/') + b'\0'
               for r in rows.split(b'\0')[:-1])
if rows and not rows.endswith(b'\0'):
    out += b'?unterminated'
open(sys.argv[2], 'wb').write(out)
PY
  if cmp -s "$work/linux.rows" "$work/wine.as-linux"; then
    echo "$program: the same $(tr -cd '\0' <"$work/linux.rows" | wc -c) rows under Wine as on Linux"
  else
    echo "$program: the rows differ (< Linux, > Windows under Wine):" >&2
    diff <(tr '\0' '\n' <"$work/linux.rows") <(tr '\0' '\n' <"$work/wine.as-linux") >&2 || true
    status=1
  fi
done
chmod 755 "$tree/readonly/locked"
exit $status
