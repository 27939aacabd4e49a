#!/usr/bin/env bash
# Times `quillfen --list -0` (the program itself, as a script runs it)
# against fd, bfs and find printing the same names NUL-separated, and the walk
# floor `bfs -false`, on a generated tree: warm, then with the page cache
# dropped before every run (cold, root only). First checks that every tool
# prints the same set of paths. Uses the trees of compare_search.sh (made
# here when missing).
#
# Environment:
#   QUILLFEN_BENCH_DIR    where trees and results go (default /tmp/qf-bench; never the repo)
#   QUILLFEN_BENCH_SIZES  tree sizes in entries (default "1000000")
#   QUILLFEN_BENCH_RUNS   hyperfine runs per command (default 10 warm, half that cold)
set -euo pipefail
cd "$(dirname "$0")/.."

work="${QUILLFEN_BENCH_DIR:-/tmp/qf-bench}"
sizes="${QUILLFEN_BENCH_SIZES:-1000000}"
runs="${QUILLFEN_BENCH_RUNS:-10}"
seed=1

QUILLFEN_BENCH_TOOLS=1 bash scripts/setup.sh

# The program as it is installed: Release, with its window (the command line
# lives in the same program), without tests or benchmarks.
cmake -S . -B build-bench-list -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLFEN_BUILD_TESTS=OFF \
  -DQUILLFEN_BUILD_BENCH=OFF >/dev/null
cmake --build build-bench-list -j2 --target quillfen >/dev/null
program="$PWD/build-bench-list/src/ui/quillfen"

mkdir -p "$work"
generator_id="$(sha1sum bench/gen_tree.py | cut -c1-12)"

# The six masks the window ticks by default, given on the command line so
# that no Setting.ini changes what is searched; spelled for each tool as
# compare_search.sh does (names only, without regard to case; -type f leaves
# out the folders named like masks, as a mask without '/' does).
masks='*.*~;*.il?;*.tds;*.obj;*.bak;*.~*'
find_masks="\\( -iname '*.*~' -o -iname '*.il?' -o -iname '*.tds' -o -iname '*.obj' -o -iname '*.bak' -o -iname '*.~*' \\)"
fd_glob="'{*.*~,*.il?,*.tds,*.obj,*.bak,*.~*}'"
drop='sync; echo 3 > /proc/sys/vm/drop_caches'

load() { cut -d' ' -f1-3 /proc/loadavg; }

for n in $sizes; do
  root="$work/tree-$n"
  marker="$work/tree-$n.done"
  want="entries=$n seed=$seed generator=$generator_id"
  if [ ! -f "$marker" ] || [ "$(cat "$marker")" != "$want" ]; then
    rm -rf "$root" "$marker"
    echo "== generating $root"
    python3 bench/gen_tree.py "$root" --entries "$n" --seed "$seed"
    echo "$want" >"$marker"
  fi

  names=(ours "fd -j2" "fd -j8" "fd -j16" fd bfs find "bfs -false")
  commands=(
    "$program --list -0 --quiet --masks '$masks' $root"
    "fdfind -j2 -0 -u -t f -i -g $fd_glob $root"
    "fdfind -j8 -0 -u -t f -i -g $fd_glob $root"
    "fdfind -j16 -0 -u -t f -i -g $fd_glob $root"
    "fdfind -0 -u -t f -i -g $fd_glob $root"
    "bfs $root -type f $find_masks -print0"
    "find $root -type f $find_masks -print0"
    "bfs $root -false"
  )

  # The same set of paths from every tool but the floor: ours ends the
  # folder with '/', so its paths read exactly as the others' do.
  echo "== $n entries: warming the cache and comparing what each tool prints"
  reference=""
  for i in $(seq 0 $((${#names[@]} - 2))); do
    sum="$(bash -c "${commands[$i]}" | sort -z | sha1sum | cut -d' ' -f1)"
    count="$(bash -c "${commands[$i]}" | tr -cd '\0' | wc -c)"
    printf '  %-8s %8s paths  %s\n' "${names[$i]}" "$count" "$sum"
    if [ -z "$reference" ]; then
      reference="$sum"
    elif [ "$sum" != "$reference" ]; then
      echo "  OUTPUT MISMATCH: ${names[$i]} does not print the paths ours does" >&2
      exit 1
    fi
  done

  args=()
  for i in "${!names[@]}"; do args+=(-n "${names[$i]}" "${commands[$i]} >/dev/null"); done
  for mode in warm cold; do
    json="$work/list-$mode-$n.json"
    load_before="$(load)"
    if [ "$mode" = cold ]; then
      if [ "$(id -u)" != 0 ]; then
        echo "== $n entries, cold cache: skipped (dropping the page cache needs root)"
        continue
      fi
      hyperfine --style basic --prepare "$drop" --runs "$(((runs + 1) / 2))" --export-json "$json" "${args[@]}" \
        >"$work/list-$mode-$n.log"
    else
      hyperfine --style basic --warmup 2 --runs "$runs" --export-json "$json" "${args[@]}" >"$work/list-$mode-$n.log"
    fi
    echo "== $n entries, $mode cache (load average before: $load_before; after: $(load))"
    python3 - "$json" "$mode" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
mode = sys.argv[2]
ours = results["ours"]
print(f"  {'tool':<11}{'mean':>9}{'stddev':>9}{'median':>9}{'ours/tool':>11}")
for name, r in results.items():
    print(f"  {name:<11}{r['mean'] * 1000:>7.0f}ms{r['stddev'] * 1000:>7.0f}ms{r['median'] * 1000:>7.0f}ms"
          f"{ours['mean'] / r['mean']:>11.2f}")
if mode == "warm":
    ratio = ours["mean"] / results["bfs -false"]["mean"]
    print(f"  ours / bfs -false: {ratio:.2f} (goal: at most 0.70) " + ("met" if ratio <= 0.70 else "NOT met"))
else:
    fastest = min((r["mean"], name) for name, r in results.items() if name.startswith("fd"))
    ratio = ours["mean"] / fastest[0]
    print(f"  ours / fastest fd ({fastest[1]}): {ratio:.2f} (goal: at most 0.80) " + ("met" if ratio <= 0.80 else "NOT met"))
PY
  done
done
