#!/usr/bin/env bash
# The listing's cost on two cores (`taskset -c 0-1`), one run of each
# command after a warm-up, as ratios against fd:
#   - every file of a tree of 10^6 files in 5·10^4 folders:
#     `quillfen --list -0 --masks '*'` against `fdfind -u -0 -t f -t l .`;
#   - `*.o;*.pyc;*.bak` over Python trees (sources with their
#     __pycache__/*.pyc, C files with their objects): against
#     `fdfind -u -0 -t f -t l -g '*.{o,pyc,bak}'` (files and links only, as a mask
#     without '/' lists them);
#   - `bfs -false` on each tree, the floor of a walk that prints nothing.
# First checks that ours and fd list the same files (as sets: fd does not
# sort). fd's runs on two cores are often bimodal (about 0.5 s or 1.1 s on
# the 10^6 tree), so the ratios of medians and of the fastest runs are
# printed beside that of the means. Trees go under $QUILLFEN_BENCH_DIR (default /tmp/qf-bench-listing),
# made here when missing.
#
# Environment:
#   QUILLFEN_BENCH_DIR   where the trees go (never the repo)
#   QUILLFEN_BENCH_RUNS  hyperfine runs per command (default 5)
#   QUILLFEN_PROGRAM     the program to time (default: a Release build in build-rel/)
set -euo pipefail
cd "$(dirname "$0")/.."

work="${QUILLFEN_BENCH_DIR:-/tmp/qf-bench-listing}"
runs="${QUILLFEN_BENCH_RUNS:-5}"
cpus="0-1"

program="${QUILLFEN_PROGRAM:-}"
if [ -z "$program" ]; then
  cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLFEN_BUILD_TESTS=OFF \
    -DQUILLFEN_BUILD_BENCH=OFF >/dev/null
  cmake --build build-rel -j4 --target quillfen >/dev/null
  program="$PWD/build-rel/src/ui/quillfen"
fi
for tool in fdfind bfs hyperfine taskset; do
  command -v "$tool" >/dev/null || { echo "compare_listing: $tool is missing (scripts/setup.sh with QUILLFEN_BENCH_TOOLS=1)" >&2; exit 2; }
done

mkdir -p "$work"
generator_id="$(sha1sum bench/gen_tree.py | cut -c1-12)"
# make NAME ARGS...: the tree $work/NAME from gen_tree.py ARGS, unless it is there already.
make_tree() {
  local name="$1"
  shift
  local want="$* generator=$generator_id"
  if [ ! -f "$work/$name.done" ] || [ "$(cat "$work/$name.done")" != "$want" ]; then
    rm -rf "${work:?}/$name" "$work/$name.done"
    echo "== generating $work/$name"
    python3 bench/gen_tree.py "$work/$name" "$@"
    echo "$want" >"$work/$name.done"
  fi
}
make_tree files-1000000 --entries 1050000 --folders 50000 --seed 1
make_tree python-300000 --entries 300000 --folders 15000 --shape python --seed 2

files="$work/files-1000000"
python="$work/python-300000"
on2() { echo "taskset -c $cpus $*"; }

# same_files NAME OURS FD: both commands print the same set of paths.
same_files() {
  local ours fd
  ours="$(bash -c "$2" | sort -z | sha1sum | cut -d' ' -f1)"
  fd="$(bash -c "$3" | sort -z | sha1sum | cut -d' ' -f1)"
  if [ "$ours" != "$fd" ]; then
    echo "compare_listing: $1: ours and fd do not list the same files" >&2
    exit 1
  fi
  echo "  $1: $(bash -c "$2" | tr -cd '\0' | wc -c) paths, the same set from both"
}

all_ours="$program --list -0 --quiet --masks '*' $files"
all_fd="fdfind -u -0 -t f -t l . $files"
py_ours="$program --list -0 --quiet --masks '*.o;*.pyc;*.bak' $python"
py_fd="fdfind -u -0 -t f -t l -g '*.{o,pyc,bak}' $python"
echo "== checking what each lists"
same_files "every file" "$all_ours" "$all_fd"
same_files "python trees" "$py_ours" "$py_fd"

json="$work/listing.json"
echo "== timing on cores $cpus of $(nproc) (load average before: $(cut -d' ' -f1-3 /proc/loadavg))"
hyperfine --style basic --warmup 1 --runs "$runs" --export-json "$json" \
  -n "ours every file" "$(on2 "$all_ours") >/dev/null" \
  -n "fd every file" "$(on2 "$all_fd") >/dev/null" \
  -n "bfs -false 10^6" "$(on2 bfs "$files" -false)" \
  -n "ours python" "$(on2 "$py_ours") >/dev/null" \
  -n "fd python" "$(on2 "$py_fd") >/dev/null" \
  -n "bfs -false python" "$(on2 bfs "$python" -false)" >"$work/listing.log"
echo "== load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
python3 - "$json" <<'PY'
import json, sys
r = {x["command"]: x for x in json.load(open(sys.argv[1]))["results"]}
print(f"  {'command':<20}{'mean':>9}{'stddev':>9}{'median':>9}{'min':>9}")
for name, x in r.items():
    print(f"  {name:<20}{x['mean'] * 1000:>7.0f}ms{x['stddev'] * 1000:>7.0f}ms{x['median'] * 1000:>7.0f}ms"
          f"{x['min'] * 1000:>7.0f}ms")
for what, ours, fd, floor in (("every file of 10^6", "ours every file", "fd every file", "bfs -false 10^6"),
                              ("python trees", "ours python", "fd python", "bfs -false python")):
    ratio = r[ours]["mean"] / r[fd]["mean"]
    print(f"  {what}: ours / fd {ratio:.2f} (goal: at most 0.80, " + ("met" if ratio <= 0.80 else "NOT met") +
          f"; medians {r[ours]['median'] / r[fd]['median']:.2f}, fastest runs {r[ours]['min'] / r[fd]['min']:.2f});"
          f" ours / bfs -false {r[ours]['mean'] / r[floor]['mean']:.2f}")
PY
