#!/usr/bin/env bash
# The window's pauses at 10^6 rows for the Modified sort, the idle filter and
# the totals of a list of hard-linked rows (quillfen_list_actions_bench, one
# run each). Goals: every pause under 50 ms (aim 16). See bench/README.md.
#
# Environment:
#   QUILLFEN_BENCH_DIR   where the trees are made (default /tmp/qf-bench-totals)
#   QUILLFEN_BENCH_TREE  the 10^6-entry tree of compare_search.sh, read only
#                        (default /tmp/qf-bench/tree-1000000)
#   QUILLFEN_BENCH_ONLY  the runs to make, of "tree aged links" (default all)
set -euo pipefail
cd "$(dirname "$0")/.."

work="${QUILLFEN_BENCH_DIR:-/tmp/qf-bench-totals}"
tree="${QUILLFEN_BENCH_TREE:-/tmp/qf-bench/tree-1000000}"
only="${QUILLFEN_BENCH_ONLY:-tree aged links}"
wants() { [[ " $only " == *" $1 "* ]]; }
mkdir -p "$work"

cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLFEN_BUILD_TESTS=OFF -DQUILLFEN_BUILD_BENCH=ON >/dev/null
cmake --build build-rel -j4 --target quillfen_list_actions_bench >/dev/null
bench="$PWD/build-rel/bench/quillfen_list_actions_bench"

# A tree whose files are two years old, but for those of every second
# top-level folder, touched now: the idle filter keeps about half the rows.
aged="$work/tree-aged"
if wants aged && [ ! -e "$aged.done" ]; then
  rm -rf "$aged"
  python3 bench/gen_tree.py "$aged" --entries 1000000 --seed 7 >/dev/null
  find "$aged" -exec touch -h -d '2024-01-01 00:00:00' {} +
  (cd "$aged" && ls | awk 'NR%2==0' | while read -r d; do find "$d" -type f -print0 | xargs -0 -r touch -h; done)
  touch "$aged.done"
fi
# 1.5·10^5 files of 100 bytes, each with a second link beside it: 3·10^5
# rows, every one of them a file with several links.
links="$work/links"
if wants links && [ ! -e "$links.done" ]; then
  rm -rf "$links"
  python3 - "$links" <<'EOF'
import os, sys
root = sys.argv[1]
for d in range(300):
    os.makedirs(f"{root}/p{d}", exist_ok=True)
    for f in range(500):
        a = f"{root}/p{d}/f{f}.obj"
        with open(a, "wb") as out:
            out.write(b"x" * 100)
        os.link(a, f"{root}/p{d}/f{f}.bak")
EOF
  touch "$links.done"
fi

run() {
  echo "== $1 (cores $(nproc), load $(cut -d' ' -f1-3 /proc/loadavg))"
  shift
  QT_QPA_PLATFORM=offscreen "$bench" "$@" 2>/dev/null
}
if wants tree && [ -d "$tree" ]; then run "the 10^6 tree, no filter" "$tree"; fi
if wants aged; then
  run "the aged tree, idle 30 days" "$aged" --idle 30
  run "the aged tree, no filter" "$aged"
fi
if wants links; then run "hard-linked rows" "$links"; fi
