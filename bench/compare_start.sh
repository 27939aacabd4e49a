#!/usr/bin/env bash
# Times the program's start-up and end: `quillfen --list` of an empty folder
# against `bfs` of the same folder (both print nothing), and `quillfen
# --version` (loading the program, no search) as the floor of our own. Then
# counts, once each, the system calls, the threads started and the shared
# libraries loaded, which explain the times and do not depend on the load.
# See bench/README.md ("Start-up").
#
# Environment:
#   QUILLFEN_BENCH_DIR    where the empty folder goes (default /tmp/qf-bench; never the repo)
#   QUILLFEN_BENCH_RUNS   hyperfine runs per command (default 1000)
set -euo pipefail
cd "$(dirname "$0")/.."

work="${QUILLFEN_BENCH_DIR:-/tmp/qf-bench}"
runs="${QUILLFEN_BENCH_RUNS:-1000}"

QUILLFEN_BENCH_TOOLS=1 bash scripts/setup.sh

# The program as it is installed: Release, with its window (the command line
# lives in the same program), without tests or benchmarks.
cmake -S . -B build-bench-list -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLFEN_BUILD_TESTS=OFF \
  -DQUILLFEN_BUILD_BENCH=OFF >/dev/null
cmake --build build-bench-list -j2 --target quillfen >/dev/null
program="$PWD/build-bench-list/src/ui/quillfen"

empty="$work/start-empty"
rm -rf "$empty"
mkdir -p "$empty"
# No Setting.ini of the user's and no state of earlier runs: the program's
# folder holds none either, so the masks are the window's defaults.
home="$work/start-home"
rm -rf "$home"
mkdir -p "$home"
export HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_STATE_HOME="$home/state" XDG_DATA_HOME="$home/data"

load() { cut -d' ' -f1-3 /proc/loadavg; }
echo "== $(nproc) cores; load average before: $(load)"
json="$work/start.json"
# quillfen exits 1 (nothing found): -i.
hyperfine -N -i --style basic --warmup 100 --runs "$runs" --export-json "$json" \
  -n ours "$program --list $empty" -n bfs "bfs $empty" -n "ours --version" "$program --version" \
  >"$work/start.log" 2>&1
echo "== load average after: $(load)"
python3 - "$json" <<'EOF'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
bfs = results["bfs"]
print(f"  {'command':<16}{'mean':>9}{'stddev':>9}{'median':>9}{'user':>9}{'system':>9}{'/bfs':>7}{'(medians)':>11}")
for name, r in results.items():
    print(f"  {name:<16}{r['mean'] * 1e3:>7.2f}ms{r['stddev'] * 1e3:>7.2f}ms{r['median'] * 1e3:>7.2f}ms"
          f"{r['user'] * 1e3:>7.2f}ms{r['system'] * 1e3:>7.2f}ms"
          f"{r['mean'] / bfs['mean']:>7.2f}{r['median'] / bfs['median']:>11.2f}")
ratio = results["ours"]["mean"] / bfs["mean"]
print(f"  --list of an empty folder / bfs: {ratio:.2f} (goal: at most 1.2): " + ("met" if ratio <= 1.2 else "NOT met"))
EOF

if command -v strace >/dev/null; then
  echo "== system calls, threads started, libraries loaded (one run each)"
  for name in ours bfs; do
    if [ "$name" = ours ]; then command=("$program" --list "$empty"); else command=(bfs "$empty"); fi
    summary="$(strace -f -c -o /dev/stdout "${command[@]}" 2>/dev/null)" || true
    calls="$(awk '$NF == "total" {print $4}' <<<"$summary")"
    threads="$(awk '$NF == "clone3" || $NF == "clone" {n += $4} END {print n + 0}' <<<"$summary")"
    libraries="$(ldd "$(command -v "${command[0]}")" | grep -c '=>')"
    printf '  %-6s %5s calls, %2s threads, %2s libraries\n' "$name" "$calls" "$threads" "$libraries"
  done
fi
