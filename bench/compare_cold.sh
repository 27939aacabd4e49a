#!/usr/bin/env bash
# Times a search of the six default masks against fd and the walk floor
# `bfs -false` with the page cache dropped before every run (cold), and the
# same commands warm. Needs root (drop_caches). See bench/README.md.
#
# Environment:
#   QUILLFEN_BENCH_DIR    trees made by compare_search.sh (default /tmp/qf-bench)
#   QUILLFEN_BENCH_SIZES  tree sizes in entries (default "200000 1000000")
#   QUILLFEN_BENCH_RUNS   hyperfine runs per command (default 5)
set -euo pipefail
cd "$(dirname "$0")/.."

work="${QUILLFEN_BENCH_DIR:-/tmp/qf-bench}"
sizes="${QUILLFEN_BENCH_SIZES:-200000 1000000}"
runs="${QUILLFEN_BENCH_RUNS:-5}"

QUILLFEN_BENCH_TOOLS=1 bash scripts/setup.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLFEN_BUILD_UI=OFF >/dev/null
cmake --build build-bench -j2 --target quillfen_search_cli >/dev/null
cli="$PWD/build-bench/bench/quillfen_search_cli"
fd_glob="'{*.*~,*.il?,*.tds,*.obj,*.bak,*.~*}'"
drop='sync; echo 3 > /proc/sys/vm/drop_caches'

for n in $sizes; do
  root="$work/tree-$n"
  [ -f "$work/tree-$n.done" ] || { echo "no tree $root: run bench/compare_search.sh first" >&2; exit 1; }
  names=("ours" "ours 1 thread" "ours 4 threads" "ours 16 threads" "fd -j2" "fd -j8" "fd -j16" "fd" "bfs -false")
  commands=(
    "$cli $root"
    "$cli $root 1"
    "$cli $root 4"
    "$cli $root 16"
    "fdfind -j2 -u -t f -i -g $fd_glob $root"
    "fdfind -j8 -u -t f -i -g $fd_glob $root"
    "fdfind -j16 -u -t f -i -g $fd_glob $root"
    "fdfind -u -t f -i -g $fd_glob $root"
    "bfs $root -false"
  )
  args=()
  for i in "${!names[@]}"; do args+=(-n "${names[$i]}" "${commands[$i]} >/dev/null"); done
  for mode in cold warm; do
    json="$work/$mode-$n.json"
    if [ "$mode" = cold ]; then
      hyperfine --style basic --prepare "$drop" --runs "$runs" --export-json "$json" "${args[@]}" >"$work/$mode-$n.log"
    else
      hyperfine --style basic --warmup 2 --runs "$((runs * 2))" --export-json "$json" "${args[@]}" >"$work/$mode-$n.log"
    fi
    echo "== $n entries, $mode cache: mean time, and ours against each (below 1: ours is faster)"
    python3 - "$json" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
ours = results["ours"]
for name, r in results.items():
    print(f"  {name:<16}{r['mean'] * 1000:>8.0f} ms ± {r['stddev'] * 1000:>4.0f}   ours/this {ours['mean'] / r['mean']:.2f}")
PY
  done
done
