#!/usr/bin/env bash
# What evidence costs a search: times `quillfen --list` (the program itself,
# as a script runs it) over a generated tree with build tools' folders and
# their markers planted (gen_tree.py --ecosystems), once with the masks that
# ask for evidence and once with the same masks by name alone, and prints the
# ratio of the two against the goal.
#
#   bench/compare_presets.sh [WITH [WITHOUT]]
#
# WITH and WITHOUT are the program's options choosing the masks, for example
# "--preset c,python,node,rust" and "--masks '*.o;__pycache__/;target/'"; a
# text that does not start with '-' is a mask list, given as --masks. Both
# default to "node_modules/;target/;build/", which times the harness itself
# (the ratio is then about 1).
#
# Environment:
#   QUILLFEN_BENCH_WITH, QUILLFEN_BENCH_WITHOUT  instead of the two arguments
#   QUILLFEN_BENCH_DIR      where trees and results go (default /tmp/qf-bench; never the repo)
#   QUILLFEN_BENCH_ENTRIES  the tree's size in entries (default 1000000)
#   QUILLFEN_BENCH_SHARE    share of the entries planted as build tools' folders (default 0.02)
#   QUILLFEN_BENCH_RUNS     hyperfine runs per command (default 5)
#   QUILLFEN_BENCH_GOAL     the ratio WITH / WITHOUT to meet (default 1.15)
set -euo pipefail
cd "$(dirname "$0")/.."

default_masks='node_modules/;target/;build/'
with="${1:-${QUILLFEN_BENCH_WITH:-$default_masks}}"
without="${2:-${QUILLFEN_BENCH_WITHOUT:-$default_masks}}"
work="${QUILLFEN_BENCH_DIR:-/tmp/qf-bench}"
n="${QUILLFEN_BENCH_ENTRIES:-1000000}"
share="${QUILLFEN_BENCH_SHARE:-0.02}"
runs="${QUILLFEN_BENCH_RUNS:-5}"
goal="${QUILLFEN_BENCH_GOAL:-1.15}"
seed=1

# The options as the shell reads them: a mask list becomes --masks 'LIST'.
as_options() {
  case "$1" in
    -*) printf '%s' "$1" ;;
    *) printf -- "--masks '%s'" "$1" ;;
  esac
}
with_options="$(as_options "$with")"
without_options="$(as_options "$without")"

QUILLFEN_BENCH_TOOLS=1 bash scripts/setup.sh

# The program as it is installed, as compare_list.sh builds it.
cmake -S . -B build-bench-list -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLFEN_BUILD_TESTS=OFF \
  -DQUILLFEN_BUILD_BENCH=OFF >/dev/null
cmake --build build-bench-list -j2 --target quillfen >/dev/null
program="$PWD/build-bench-list/src/ui/quillfen"

mkdir -p "$work"
generator_id="$(sha1sum bench/gen_tree.py | cut -c1-12)"
root="$work/eco-tree-$n"
marker="$work/eco-tree-$n.done"
want="entries=$n seed=$seed ecosystems=$share generator=$generator_id"
if [ ! -f "$marker" ] || [ "$(cat "$marker")" != "$want" ]; then
  rm -rf "$root" "$marker"
  echo "== generating $root"
  python3 bench/gen_tree.py "$root" --entries "$n" --seed "$seed" --ecosystems "$share"
  echo "$want" >"$marker"
fi

names=(with without)
commands=(
  "$program --list -0 --quiet $with_options $root"
  "$program --list -0 --quiet $without_options $root"
)

# Warms the cache, and shows what each lists: evidence lists fewer rows.
echo "== $n entries: warming the cache"
for i in "${!names[@]}"; do
  # Exit 1 (nothing found) is an answer too.
  count="$( (bash -c "${commands[$i]}" || [ $? -eq 1 ]) | tr -cd '\0' | wc -c)"
  printf '  %-8s %8s rows  %s\n' "${names[$i]}" "$count" "${commands[$i]#"$program "}"
done

load() { cut -d' ' -f1-3 /proc/loadavg; }
json="$work/presets-$n.json"
load_before="$(load)"
hyperfine --style basic --ignore-failure --warmup 1 --runs "$runs" --export-json "$json" \
  -n with "${commands[0]} >/dev/null" -n without "${commands[1]} >/dev/null" >"$work/presets-$n.log"
echo "== $n entries, warm cache (load average before: $load_before; after: $(load))"
python3 - "$json" "$goal" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
goal = float(sys.argv[2])
print(f"  {'masks':<9}{'mean':>9}{'stddev':>9}{'median':>9}")
for name, r in results.items():
    print(f"  {name:<9}{r['mean'] * 1000:>7.0f}ms{r['stddev'] * 1000:>7.0f}ms{r['median'] * 1000:>7.0f}ms")
ratio = results["with"]["mean"] / results["without"]["mean"]
print(f"  with / without: {ratio:.3f} (goal: at most {goal:.2f}) " + ("met" if ratio <= goal else "NOT met"))
PY
