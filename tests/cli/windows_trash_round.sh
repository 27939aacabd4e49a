#!/usr/bin/env bash
# The Windows program's trash pass and undo under Wine, seen from Linux:
# `--trash` hands the rows to the Recycle Bin, which under Wine is the
# freedesktop trash, so trash-list must show each row at its own path; then
# `--undo` must bring them back; and where the bin cannot take an item (no
# trash can be made: Wine's shell then asks before deleting for good, and
# with no one to answer the answer is no), the item stays and the run says
# so. Usage: windows_trash_round.sh PROGRAM.exe trash|undo|refused. Exit 77
# (skipped) without the program, Wine or trash-cli.
set -euo pipefail
program="$1"
step="$2"
[ -f "$program" ] || { echo "skipped: no Windows program at $program"; exit 77; }
command -v wine >/dev/null || { echo "skipped: no wine"; exit 77; }
command -v trash-list >/dev/null || { echo "skipped: no trash-list (trash-cli)"; exit 77; }

work="$(mktemp -d /tmp/qf-wine-trash-XXXXXX)"
trap 'rm -rf "$work"' EXIT
# A prefix of the run's own (its state folder holds the record of the
# pass), and a trash of its own: nothing of the user's is touched.
export WINEPREFIX="${QUILLFEN_WINE_PREFIX:-$work/prefix}" WINEDEBUG=-all XDG_DATA_HOME="$work/data"
unset DISPLAY WAYLAND_DISPLAY
. "$(dirname "$0")/wine_prefix.sh"
ready_wine_prefix
mkdir -p "$work/data" "$work/tree/子資料夾"
printf 'object' >"$work/tree/a.o"
printf '物件' >"$work/tree/子資料夾/物件.o"
printf 'source' >"$work/tree/keep.c"
windowsTree="Z:${work//\//\\}\\tree"

if [ "$step" = refused ]; then
  printf 'not a folder' >"$work/no-trash"
  status=0
  XDG_DATA_HOME="$work/no-trash" wine "$program" --trash --masks '*.o' "$windowsTree" >"$work/out" 2>"$work/err" ||
    status=$?
  [ "$status" -eq 3 ] || { echo "--trash without a bin exited $status"; cat "$work/out" "$work/err"; exit 1; }
  for kept in a.o 子資料夾/物件.o; do
    [ -f "$work/tree/$kept" ] || { echo "$kept was not kept"; exit 1; }
  done
  [ -s "$work/err" ] || { echo "nothing said why the items were kept"; exit 1; }
  exit 0
fi

status=0
wine "$program" --trash --masks '*.o' "$windowsTree" >"$work/out" 2>"$work/err" || status=$?
[ "$status" -eq 0 ] || { echo "--trash exited $status"; cat "$work/out" "$work/err"; exit 1; }
for gone in a.o 子資料夾/物件.o; do
  [ ! -e "$work/tree/$gone" ] || { echo "$gone is still in the tree"; exit 1; }
done
[ -e "$work/tree/keep.c" ] || { echo "keep.c went too"; exit 1; }
listed="$(trash-list)"
for path in "$work/tree/a.o" "$work/tree/子資料夾/物件.o"; do
  grep -qF " $path" <<<"$listed" || { echo "trash-list does not show $path:"; echo "$listed"; exit 1; }
done
[ "$step" = trash ] && exit 0

status=0
wine "$program" --undo >"$work/out" 2>"$work/err" || status=$?
if [ "$status" -ne 0 ] && [ ! -e "$work/tree/a.o" ]; then
  # What Wine lacks, named: its Recycle Bin folder gives an item's name and
  # the folder it came from, never where it lies, so the undo cannot check
  # that the item is still the one the pass moved, and leaves it there.
  grep -qF " $work/tree/a.o" <<<"$(trash-list)" || { echo "the item left the trash without coming back"; exit 1; }
  echo "skipped: only Windows can settle this: Wine's Recycle Bin does not say where an item lies"
  exit 77
fi
[ "$status" -eq 0 ] || { echo "--undo exited $status"; cat "$work/out" "$work/err"; exit 1; }
for back in a.o 子資料夾/物件.o; do
  [ -f "$work/tree/$back" ] || { echo "$back did not come back"; exit 1; }
done
[ "$(cat "$work/tree/子資料夾/物件.o")" = '物件' ] || { echo "物件.o came back changed"; exit 1; }
if trash-list | grep -qF "$work/tree/"; then echo "the trash still lists what came back"; exit 1; fi
