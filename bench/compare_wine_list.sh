#!/usr/bin/env bash
# Times `--list -0 --masks '*'` of the Windows program under Wine against the
# Linux program on the same generated tree, warm, one run each (Wine's own
# start, about half a second, is part of the Windows figure), and prints the
# ratio and the core count. First checks that both list the same rows once
# the Windows rows' "Z:" is dropped and their '\' read as '/'.
#
# Environment:
#   QUILLFEN_BENCH_DIR        where the tree goes (default /tmp/qf-bench-wine; never the repo)
#   QUILLFEN_BENCH_ENTRIES    the tree's size in entries (default 100000)
#   QUILLFEN_WINDOWS_PROGRAM  the Windows program (default build-windows-x86_64/quillfen.exe)
#   WINEPREFIX                the Wine prefix (default one of its own, made once)
set -euo pipefail
cd "$(dirname "$0")/.."

work="${QUILLFEN_BENCH_DIR:-/tmp/qf-bench-wine}"
entries="${QUILLFEN_BENCH_ENTRIES:-100000}"
windows="${QUILLFEN_WINDOWS_PROGRAM:-$PWD/build-windows-x86_64/quillfen.exe}"
export WINEPREFIX="${WINEPREFIX:-/tmp/qf-wine-bench-$(id -u)}" WINEDEBUG=-all
unset DISPLAY WAYLAND_DISPLAY

[ -e "$windows" ] || { echo "no Windows program at $windows (bash scripts/build-windows.sh)" >&2; exit 1; }
command -v hyperfine >/dev/null || QUILLFEN_BENCH_TOOLS=1 bash scripts/setup.sh

cmake -S . -B build-bench-list -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLFEN_BUILD_TESTS=OFF \
  -DQUILLFEN_BUILD_BENCH=OFF >/dev/null
cmake --build build-bench-list -j2 --target quillfen >/dev/null
linux="$PWD/build-bench-list/src/ui/quillfen"

tree="$work/tree-$entries"
mkdir -p "$work"
if [ ! -e "$tree.done" ]; then
  rm -rf "$tree"
  python3 bench/gen_tree.py "$tree" --entries "$entries" --seed 1
  touch "$tree.done"
fi
[ -d "$WINEPREFIX" ] || wineboot -i >/dev/null 2>&1
winpath="Z:$(printf '%s' "$tree" | tr '/' '\\')"

"$linux" --list -0 --masks '*' "$tree" >"$work/linux.rows"
wine "$windows" --list -0 --masks '*' "$winpath" >"$work/wine.rows"
python3 - "$work/linux.rows" "$work/wine.rows" <<'PY'
import sys
linux = open(sys.argv[1], 'rb').read()
wine = b''.join(r[2:].replace(b'\\', b'/') + b'\0' for r in open(sys.argv[2], 'rb').read().split(b'\0')[:-1])
if linux != wine:
    sys.exit('the two programs list different rows')
rows = linux.count(b'\0')
print(f"both list the same {rows} rows")
PY

hyperfine --warmup 1 --runs 1 --export-json "$work/results.json" \
  -n linux "'$linux' --list -0 --masks '*' '$tree' >/dev/null" \
  -n wine "wine '$windows' --list -0 --masks '*' '$winpath' >/dev/null"
python3 - "$work/results.json" "$(nproc)" <<'PY'
import json, sys
r = {x['command']: x['mean'] for x in json.load(open(sys.argv[1]))['results']}
print(f"{sys.argv[2]} cores: Linux {r['linux']:.3f} s, Wine {r['wine']:.3f} s, Wine/Linux = {r['wine'] / r['linux']:.1f}")
PY
