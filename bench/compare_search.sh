#!/usr/bin/env bash
# Times a search of the six default masks against bfs, fd and find on
# generated build trees, warm cache. See bench/README.md.
#
# Environment:
#   QUILLFEN_BENCH_DIR    where trees and results go (default /tmp/qf-bench; never the repo)
#   QUILLFEN_BENCH_SIZES  tree sizes in entries (default "200000 1000000")
#   QUILLFEN_BENCH_RUNS   hyperfine runs per command (default 10)
set -euo pipefail
cd "$(dirname "$0")/.."

work="${QUILLFEN_BENCH_DIR:-/tmp/qf-bench}"
sizes="${QUILLFEN_BENCH_SIZES:-200000 1000000}"
runs="${QUILLFEN_BENCH_RUNS:-10}"
seed=1

QUILLFEN_BENCH_TOOLS=1 bash scripts/setup.sh

cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLFEN_BUILD_UI=OFF >/dev/null
cmake --build build-bench -j2 --target quillfen_search_cli >/dev/null
cli="$PWD/build-bench/bench/quillfen_search_cli"

mkdir -p "$work"
generator_id="$(sha1sum bench/gen_tree.py | cut -c1-12)"

# The six masks ticked by default ("*.dsk" is not), spelled for each tool.
# -iname and fd's glob compare names only, case-insensitively, with the same
# '*' and '?' as ours; -type f leaves out folders named like masks.
find_masks="\\( -iname '*.*~' -o -iname '*.il?' -o -iname '*.tds' -o -iname '*.obj' -o -iname '*.bak' -o -iname '*.~*' \\)"
fd_glob="'{*.*~,*.il?,*.tds,*.obj,*.bak,*.~*}'"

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

  names=(ours bfs fd find "bfs -false")
  commands=(
    "$cli $root"
    "bfs $root -type f $find_masks -printf '%p\\t%s\\n'"
    "fdfind -j1 -u -t f -i -g $fd_glob $root"
    "find $root -type f $find_masks -printf '%p\\t%s\\n'"
    "bfs $root -false"
  )

  echo "== $n entries: warming the cache"
  for c in "${commands[@]}"; do bash -c "$c" >/dev/null; done

  echo "== $n entries: files found (ours counts rows; no name matches two masks)"
  counts=()
  for i in 0 1 2 3; do
    counts+=("$(bash -c "${commands[$i]}" | wc -l)")
    printf '  %-6s %s\n' "${names[$i]}" "${counts[$i]}"
  done
  for i in 1 2 3; do
    if [ "${counts[$i]}" != "${counts[0]}" ]; then
      echo "  COUNT MISMATCH: ${names[$i]} found ${counts[$i]}, ours ${counts[0]}" >&2
    fi
  done

  json="$work/results-$n.json"
  args=()
  for i in "${!names[@]}"; do args+=(-n "${names[$i]}" "${commands[$i]} >/dev/null"); done
  load_before="$(load)"
  hyperfine --style basic --warmup 2 --runs "$runs" --export-json "$json" "${args[@]}" >"$work/hyperfine-$n.log"
  load_after="$(load)"

  echo "== $n entries: mean time, ratio to ours (load average before: $load_before; after: $load_after)"
  python3 - "$json" <<'EOF'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
ours = results["ours"]
print(f"  {'tool':<11}{'mean':>9}{'stddev':>9}{'median':>9}{'tool/ours':>11}{'(medians)':>11}")
for name, r in results.items():
    print(f"  {name:<11}{r['mean'] * 1000:>7.0f}ms{r['stddev'] * 1000:>7.0f}ms{r['median'] * 1000:>7.0f}ms"
          f"{r['mean'] / ours['mean']:>11.2f}{r['median'] / ours['median']:>11.2f}")
floor = results["bfs -false"]
print(f"  ours / bfs -false floor: {ours['mean'] / floor['mean']:.2f} (medians {ours['median'] / floor['median']:.2f}; goal: at most 1.5)")
faster = [n for n in ("bfs", "fd") if results[n]["mean"] < ours["mean"]]
print("  goal no slower than bfs and fd: " + ("met" if not faster else "NOT met (" + ", ".join(faster) + " faster)"))
EOF
done
