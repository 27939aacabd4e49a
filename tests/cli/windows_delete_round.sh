#!/usr/bin/env bash
# The Windows program's permanent removal and its console under Wine, seen
# from Linux, where both programs can run on one tree:
#   nomode   without a mode it says it has no window there yet, and exits 2;
#   json     `--list --json` through a pipe: the Linux program's bytes once
#            the Windows paths are read in the Linux form;
#   refused  `--delete` with no terminal and no --yes removes nothing, exits 2;
#   delete   `--delete --yes -0`: every row goes, read-only files and a
#            folder row with read-only files inside too, names Windows
#            reserves, a path longer than MAX_PATH; what no mask names
#            stays; the rows removed come out NUL-separated as on Linux;
#   swapped  `--delete` on a terminal (a console under Wine): while the
#            question waits, a row's file is swapped for another; the "y"
#            typed then removes nothing of it, and the run exits 3 saying
#            it changed since the search.
# Usage: windows_delete_round.sh LINUX_PROGRAM WINDOWS_PROGRAM.exe STEP.
# Exits 77 (skipped) when the Windows program or Wine is not there.
set -euo pipefail
linux="$1"
windows="$2"
step="$3"
[ -x "$linux" ] || { echo "no Linux program at $linux" >&2; exit 1; }
[ -f "$windows" ] || { echo "skipped: no Windows program at $windows (bash scripts/build-windows.sh)"; exit 77; }
command -v wine >/dev/null || { echo "skipped: wine is not installed"; exit 77; }

work="$(mktemp -d /tmp/qf-wine-delete-XXXXXX)"
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
export WINEPREFIX="${QUILLFEN_WINE_PREFIX:-/tmp/qf-wine-delete-prefix-$(id -u)}" WINEDEBUG=-all
unset DISPLAY WAYLAND_DISPLAY
. "$(dirname "$0")/wine_prefix.sh"
ready_wine_prefix

# A Chinese name in the folder argument: the program reads its arguments
# as UTF-16, which the ANSI code page could not hold.
tree="$work/資料夾 tree"
mk() { mkdir -p "$(dirname "$tree/$1")"; printf '%s' "${2:-x}" >"$tree/$1"; }
mk "a.o" "object"
mk "子資料夾/物件.o" "物件"
mk "唯讀/locked.o" "ro"
chmod 444 "$tree/唯讀/locked.o"
mk "proj/obj/deep/inner.bin" "0123456789"
mk "proj/obj/ro.bin" "r"
chmod 444 "$tree/proj/obj/ro.bin"
mk "keep.c" "source"
# Names Windows reserves for devices, and a path longer than MAX_PATH: ten
# folders of 30 characters.
mk "names/con.o"
mk "names/nul.o"
mk "names/com1.o"
long=$(printf 'd%.0s' {1..29})
deep=""
for i in 0 1 2 3 4 5 6 7 8 9; do deep="$deep$long$i/"; done
mk "${deep}far.o" "far"
windowsTree="Z:${tree//\//\\}"
# Windows output in the Linux form: "Z:" dropped, '\' read as '/'.
as_linux() { python3 -c '
import sys
data = sys.stdin.buffer.read()
sys.stdout.buffer.write(data.replace(b"Z:\\\\", b"/").replace(b"\\\\", b"/") if sys.argv[1] == "json"
                        else b"\0".join(r[2:].replace(b"\\", b"/") for r in data.split(b"\0")))' "$1"; }

run() { status=0; wine "$windows" "$@" >"$work/out" 2>"$work/err" </dev/null || status=$?; }

case "$step" in
  nomode)
    run
    [ "$status" -eq 2 ] || { echo "without a mode it exited $status"; exit 1; }
    expected='quillfen: Windows 版尚無視窗，請以 --list、--trash、--delete 或 --undo 執行'
    [ "$(cat "$work/err")" = "$expected" ] || { echo "it said:"; cat "$work/err"; exit 1; }
    [ ! -s "$work/out" ] || { echo "it wrote to stdout:"; cat "$work/out"; exit 1; }
    ;;
  json)
    "$linux" --list --json --masks '*.o;obj/' "$tree" >"$work/linux.json"
    run --list --json --masks '*.o;obj/' "$windowsTree"
    [ "$status" -eq 0 ] || { echo "--list --json exited $status"; cat "$work/err"; exit 1; }
    as_linux json <"$work/out" >"$work/wine.json"
    cmp -s "$work/linux.json" "$work/wine.json" ||
      { echo "the JSON differs (< Linux, > Windows):"; diff "$work/linux.json" "$work/wine.json"; exit 1; }
    ;;
  refused)
    run --delete --masks '*.o' "$windowsTree"
    [ "$status" -eq 2 ] || { echo "--delete without a terminal exited $status"; cat "$work/err"; exit 1; }
    grep -qF -- '--yes' "$work/err" || { echo "it did not say why:"; cat "$work/err"; exit 1; }
    [ -f "$tree/a.o" ] && [ -f "$tree/唯讀/locked.o" ] || { echo "a file went without an answer"; exit 1; }
    ;;
  delete)
    "$linux" --list -0 --masks '*.o;obj/' "$tree" >"$work/linux.rows"
    run --delete --yes -0 --masks '*.o;obj/' "$windowsTree"
    [ "$status" -eq 0 ] || { echo "--delete --yes exited $status"; cat "$work/out" "$work/err"; exit 1; }
    for gone in a.o 子資料夾/物件.o 唯讀/locked.o proj/obj names/con.o names/nul.o names/com1.o "${deep}far.o"; do
      [ ! -e "$tree/$gone" ] || { echo "$gone is still there"; cat "$work/err"; exit 1; }
    done
    [ -f "$tree/keep.c" ] && [ -d "$tree/proj" ] || { echo "what no mask names went too"; exit 1; }
    as_linux rows <"$work/out" >"$work/wine.rows"
    cmp -s "$work/linux.rows" "$work/wine.rows" ||
      { echo "the removed rows differ (< listed on Linux, > removed under Wine):"
        diff <(tr '\0' '\n' <"$work/linux.rows") <(tr '\0' '\n' <"$work/wine.rows"); exit 1; }
    ;;
  swapped)
    command -v script >/dev/null || { echo "skipped: no script (util-linux) for a terminal"; exit 77; }
    log="$work/terminal"
    # The answer is typed once the question is on the terminal, and the
    # terminal is held until the run has ended (two minutes at most each).
    waitFor() { for _ in $(seq 1200); do grep -q "$1" "$log" 2>/dev/null && return; sleep 0.1; done; }
    {
      waitFor 'y/N'
      printf 'other' >"$tree/a.o.new"
      mv "$tree/a.o.new" "$tree/a.o"
      printf 'y\r'
      waitFor 'EXIT='
    } | timeout 120 script -qfec "wine '$windows' --delete --masks a.o '$windowsTree'; echo EXIT=\$?" "$log" >/dev/null
    said="$(sed 's/\x1b\[[0-9;?]*[a-zA-Z]//g' "$log" | tr -d '\r')"
    grep -q 'EXIT=3' <<<"$said" || { echo "the run did not exit 3:"; echo "$said"; exit 1; }
    grep -qF '檔案在搜尋後已變更' <<<"$said" || { echo "it did not say the file changed:"; echo "$said"; exit 1; }
    [ "$(cat "$tree/a.o")" = other ] || { echo "the file swapped in was removed"; exit 1; }
    ;;
  *) echo "no step $step" >&2; exit 1 ;;
esac
