#!/usr/bin/env bash
# One search in the real window (offscreen) on a generated tree, next to bfs
# with sizes on the same tree in the same run. Run bench/compare_search.sh
# first: it makes the trees. See bench/README.md.
#
# Environment:
#   QUILLFEN_BENCH_DIR   where the trees are (default /tmp/qf-bench)
#   QUILLFEN_BENCH_SIZE  the tree's size in entries (default 1000000)
#   QUILLFEN_BENCH_RUNS  window runs (default 5)
set -euo pipefail
cd "$(dirname "$0")/.."

work="${QUILLFEN_BENCH_DIR:-/tmp/qf-bench}"
size="${QUILLFEN_BENCH_SIZE:-1000000}"
runs="${QUILLFEN_BENCH_RUNS:-5}"
root="$work/tree-$size"
[ -d "$root" ] || { echo "no tree at $root: run bench/compare_search.sh first" >&2; exit 1; }

QUILLFEN_BENCH_TOOLS=1 bash scripts/setup.sh
cmake -S . -B build-bench-ui -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench-ui -j2 --target quillfen_window_bench >/dev/null
window="$PWD/build-bench-ui/bench/quillfen_window_bench"

masks=(\( -iname '*.*~' -o -iname '*.il?' -o -iname '*.tds' -o -iname '*.obj' -o -iname '*.bak' -o -iname '*.~*' \))
bfs "$root" -false  # warm the cache

echo "== window, $runs runs on $root (load $(cut -d' ' -f1-3 /proc/loadavg))"
for _ in $(seq "$runs"); do
  QT_QPA_PLATFORM=offscreen "$window" "$root" 2>/dev/null | tr '\n' ' '
  echo
done
echo "== bfs with sizes, same tree"
hyperfine --style basic --warmup 1 --runs "$runs" \
  "bfs '$root' -type f ${masks[*]@Q} -printf '%p\t%s\n' >/dev/null" 2>&1 | grep -E "Time|Range"
