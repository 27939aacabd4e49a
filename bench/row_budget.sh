#!/usr/bin/env bash
# What the window's list holds per row at 10^6 rows, beyond the path bytes
# (goal: at most 48), and the search's peak against what the list holds
# afterwards (goal: at most 1.3), from one search of every file (the mask
# '*') in the real window (offscreen); and the sort benchmark's held bytes
# beside its times. The peak is the high-water mark above what the window
# held before the search (its code, Qt and fonts, some 36 MiB, which no
# search adds to); the raw ratio, with that in, is printed beside it. Then
# the peak of the command line's `--list -0` of the same tree. One run each; run it alone on the machine. See bench/README.md.
#
# Environment:
#   QUILLFEN_BENCH_DIR   where the tree is (default /tmp/qf-bench)
#   QUILLFEN_BENCH_SIZE  the tree's size in entries (default 1000000)
set -euo pipefail
cd "$(dirname "$0")/.."

work="${QUILLFEN_BENCH_DIR:-/tmp/qf-bench}"
size="${QUILLFEN_BENCH_SIZE:-1000000}"
root="$work/tree-$size"
[ -d "$root" ] || { echo "no tree at $root: run bench/compare_search.sh first" >&2; exit 1; }

cmake -S . -B build-bench-ui -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench-ui -j8 --target quillfen quillfen_window_bench quillfen_sort_bench >/dev/null

echo "== $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "== window, every file of $root"
QT_QPA_PLATFORM=offscreen build-bench-ui/bench/quillfen_window_bench "$root" '*' 2>/dev/null |
  awk '{ v[$1] = $2; print }
       END { if (v["rows"] > 0)
               printf "held_beyond_path_bytes_per_row %.1f (goal 48)\n",
                      (v["list_held_mib"] - v["list_path_mib"]) * 1048576 / v["rows"]
             if (v["list_held_mib"] > 0) {
               printf "search_peak_ratio %.2f (goal 1.3; peak above the window before the search)\n",
                      (v["peak_rss_mib"] - v["rss_before_search_mib"]) / v["list_held_mib"]
               printf "raw_peak_ratio %.2f (peak RSS, the window\x27s own 36 MiB in)\n",
                      v["peak_rss_mib"] / v["list_held_mib"] } }'
echo "== the command line's listing of paths in path order (--list -0), every file of $root"
/usr/bin/time -f "list0_peak_rss_mib %M" build-bench-ui/src/ui/quillfen --list -0 --quiet --masks '*' "$root" 2>&1 >/dev/null |
  awk '/list0_peak_rss_mib/ { printf "list0_peak_rss_mib %.1f\n", $2 / 1024 }'
echo "== sort benchmark, 10^6 rows"
build-bench-ui/bench/quillfen_sort_bench --benchmark_counters_tabular=true 2>/dev/null | grep -E "^BM|^Benchmark"
