#!/usr/bin/env bash
# Times removing listed files: permanent removal against rm -f, trash of
# same-named against distinctly named files, and against trash-put.
# See bench/README.md.
#
# Environment:
#   QUILLFEN_BENCH_DIR         work folder (default /tmp/qf-bench; never the repo)
#   QUILLFEN_BENCH_RUNS        hyperfine runs per command (default 5)
#   QUILLFEN_BENCH_DELETE      files removed permanently (default 100000)
#   QUILLFEN_BENCH_TRASH       files trashed (default 10000)
#   QUILLFEN_BENCH_TRASH_PUT   runs of trash-put on the same-named files (default 1; it is slow)
#   QUILLFEN_BENCH_BEFORE      an older build of quillfen_removal_cli, timed beside ours as "before"
#                              in the permanent removal
set -euo pipefail
cd "$(dirname "$0")/.."

work="${QUILLFEN_BENCH_DIR:-/tmp/qf-bench}/removal"
runs="${QUILLFEN_BENCH_RUNS:-5}"
delete_n="${QUILLFEN_BENCH_DELETE:-100000}"
trash_n="${QUILLFEN_BENCH_TRASH:-10000}"
trash_put_runs="${QUILLFEN_BENCH_TRASH_PUT:-1}"

QUILLFEN_BENCH_TOOLS=1 bash scripts/setup.sh

cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLFEN_BUILD_UI=OFF >/dev/null
cmake --build build-bench -j2 --target quillfen_removal_cli >/dev/null
cli="$PWD/build-bench/bench/quillfen_removal_cli"
gen="python3 $PWD/bench/gen_removal.py"

mkdir -p "$work"
# The trash of these runs: a home of their own, on the same file system as the files.
export HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_STATE_HOME="$work/home/state"
trash="$XDG_DATA_HOME/Trash"
load() { cut -d' ' -f1-3 /proc/loadavg; }

report() {  # report JSON REFERENCE: mean times and ratios to REFERENCE
  python3 - "$@" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
ref = results[sys.argv[2]]
print(f"  {'command':<22}{'mean':>10}{'stddev':>9}{'/ ' + sys.argv[2]:>22}")
for name, r in results.items():
    print(f"  {name:<22}{r['mean'] * 1000:>8.0f}ms{r['stddev'] * 1000:>7.0f}ms{r['mean'] / ref['mean']:>22.2f}")
PY
}

# Every timed run starts after a sync, so that writing back the files just
# made does not land on the timed command.
echo "== permanent removal of $delete_n files in folders of 1000 (load average: $(load))"
root="$work/spread"
$gen "$root" --files "$delete_n" --layout spread
echo "  rm processes xargs starts: $(cd "$root" && xargs -0 -s 2000000 sh -c 'echo x' sh <"$root.rel" | wc -l)"
hyperfine --style basic --runs "$runs" --export-json "$work/delete.json" \
  --prepare "$gen $root --files $delete_n --layout spread && sync" \
  -n ours "$cli delete $root $root.list" \
  ${QUILLFEN_BENCH_BEFORE:+-n before "$QUILLFEN_BENCH_BEFORE delete $root $root.list"} \
  -n "rm -f (xargs)" "cd $root && xargs -0 -s 2000000 rm -f <$root.rel" >"$work/delete.log"
report "$work/delete.json" "rm -f (xargs)"
echo "  goal: ours within 1.5x rm -f"

echo "== trash of $trash_n files, one per folder (load average: $(load))"
same="$work/same"
distinct="$work/distinct"
hyperfine --style basic --runs "$runs" --export-json "$work/trash.json" \
  -n "ours, distinct names" --prepare "$gen $distinct --files $trash_n --layout distinct --empty $trash && sync" \
  "$cli trash $distinct $distinct.list" \
  -n "ours, one name" --prepare "$gen $same --files $trash_n --layout same --empty $trash && sync" \
  "$cli trash $same $same.list" \
  -n "trash-put, distinct" --prepare "$gen $distinct --files $trash_n --layout distinct --empty $trash && sync" \
  "xargs -0 -s 2000000 trash-put <$distinct.args" >"$work/trash.log"
hyperfine --style basic --runs "$trash_put_runs" --export-json "$work/trash-put.json" \
  -n "trash-put, one name" --prepare "$gen $same --files $trash_n --layout same --empty $trash && sync" \
  "xargs -0 -s 2000000 trash-put <$same.args" >"$work/trash-put.log"
python3 - "$work/trash.json" "$work/trash-put.json" <<'PY'
import json, sys
results = {}
for f in sys.argv[1:]:
    results.update({r["command"]: r for r in json.load(open(f))["results"]})
ref = results["ours, distinct names"]
print(f"  {'command':<22}{'mean':>10}{'stddev':>9}{'/ ours, distinct':>18}")
for name, r in results.items():
    sd = r['stddev'] if r['stddev'] is not None else 0
    print(f"  {name:<22}{r['mean'] * 1000:>8.0f}ms{sd * 1000:>7.0f}ms{r['mean'] / ref['mean']:>18.2f}")
same = results["ours, one name"]["mean"]
print(f"  one name / distinct names: {same / ref['mean']:.2f} (goal: at most 2)")
print(f"  trash-put, one name / ours, one name: {results['trash-put, one name']['mean'] / same:.1f} (goal: above 1)")
PY
rm -rf "$root" "$same" "$distinct" "$trash"
