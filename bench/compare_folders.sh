#!/usr/bin/env bash
# Times folder masks: `quillfen --list` of node_modules/, __pycache__/ and
# target/ over a generated tree whose matched folders hold about half the
# files, against `du -sb` over the same folders found by `find -prune`, and
# `gdu` over the whole tree; then trashing, undoing and deleting 100 matched
# folders holding 10^5 files, against `rm -rf` on the same folders. Warm
# cache; also cold (page cache dropped before every run, root only) when
# QUILLFEN_BENCH_COLD=1. See bench/README.md.
#
# Environment:
#   QUILLFEN_BENCH_DIR      where trees and results go (default /tmp/qf-bench; never the repo)
#   QUILLFEN_BENCH_ENTRIES  entries in the search tree (default 1000000)
#   QUILLFEN_BENCH_FOLDERS  matched folders removed (default 100)
#   QUILLFEN_BENCH_FILES    files inside them (default 100000)
#   QUILLFEN_BENCH_RUNS     hyperfine runs per command (default 10 warm, half that cold and for removals)
#   QUILLFEN_BENCH_COLD     1: the search part cold as well (needs root: drop_caches)
#   QUILLFEN_BENCH_PARTS    "search removal" by default; either alone
#   QUILLFEN_BENCH_PROGRAM  a quillfen built already: no Release build is made
#   QUILLFEN_BENCH_INSTALL  0: install nothing (gdu is then left out if missing)
set -euo pipefail
cd "$(dirname "$0")/.."

work="${QUILLFEN_BENCH_DIR:-/tmp/qf-bench}/folders"
entries="${QUILLFEN_BENCH_ENTRIES:-1000000}"
folders_n="${QUILLFEN_BENCH_FOLDERS:-100}"
files_n="${QUILLFEN_BENCH_FILES:-100000}"
runs="${QUILLFEN_BENCH_RUNS:-10}"
cold="${QUILLFEN_BENCH_COLD:-0}"
parts="${QUILLFEN_BENCH_PARTS:-search removal}"
seed=1

if [ "${QUILLFEN_BENCH_INSTALL:-1}" != 0 ]; then
  QUILLFEN_BENCH_TOOLS=1 bash scripts/setup.sh
  # gdu is this benchmark's alone: the other benchmarks do not need it.
  if ! command -v gdu >/dev/null; then
    if [ "$(id -u)" = 0 ]; then apt-get install -y gdu; else sudo apt-get install -y gdu; fi
  fi
fi

if [ -n "${QUILLFEN_BENCH_PROGRAM:-}" ]; then
  program="$(realpath "$QUILLFEN_BENCH_PROGRAM")"
else
  # The program as it is installed: Release, the command line and its window
  # in one program, without tests or benchmarks.
  cmake -S . -B build-bench-list -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLFEN_BUILD_TESTS=OFF \
    -DQUILLFEN_BUILD_BENCH=OFF >/dev/null
  cmake --build build-bench-list -j2 --target quillfen >/dev/null
  program="$PWD/build-bench-list/src/ui/quillfen"
fi
gen="python3 $PWD/bench/gen_folders.py"
generator_id="$(cat bench/gen_folders.py bench/gen_tree.py | sha1sum | cut -c1-12)"
masks='node_modules/;__pycache__/;target/'
drop='sync; echo 3 > /proc/sys/vm/drop_caches'
mkdir -p "$work"

# The trash, the undo record and the journals go where the trees are: the
# home trash is then on their file system, and a trash pass renames.
export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_STATE_HOME="$work/state" XDG_CONFIG_HOME="$work/config"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_STATE_HOME" "$XDG_CONFIG_HOME"

load() { cut -d' ' -f1-3 /proc/loadavg; }

# Prints mean times and each tool's time over ours from a hyperfine export.
table() {
  python3 - "$1" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
ours = next(iter(results.values()))
print(f"  {'command':<22}{'mean':>10}{'stddev':>9}{'median':>10}{'this/first':>12}")
for name, r in results.items():
    print(f"  {name:<22}{r['mean'] * 1000:>8.0f}ms{r['stddev'] * 1000:>7.0f}ms{r['median'] * 1000:>8.0f}ms"
          f"{r['mean'] / ours['mean']:>12.2f}")
PY
}

# Fails loudly when a tree made by another generator or size is found.
fresh() {  # fresh ROOT WANT COMMAND...
  local root="$1" want="$2"
  shift 2
  if [ ! -f "$root.done" ] || [ "$(cat "$root.done")" != "$want" ]; then
    rm -rf "$root" "$root.done" "$root.folders"
    echo "== generating $root"
    "$@"
    echo "$want" >"$root.done"
  fi
}

if [[ " $parts " == *" search "* ]]; then
  root="$work/tree-$entries"
  fresh "$root" "entries=$entries seed=$seed generator=$generator_id" \
    $gen search "$root" --entries "$entries" --seed "$seed"

  names=(ours "find -prune + du -sb")
  commands=(
    "$program --list --quiet --masks '$masks' --sort path -0 $root"
    "find $root \\( -name node_modules -o -name __pycache__ -o -name target \\) -prune -print0 | xargs -0 du -sb"
  )
  # gdu sizes the whole tree (it has no masks): non-interactive, no
  # progress, no colours, apparent sizes as ours, one file system.
  if command -v gdu >/dev/null; then
    names+=(gdu)
    commands+=("gdu -n -p -c -a -x $root")
  else
    echo "  gdu is not installed: left out" >&2
  fi

  echo "== $entries entries: warming the cache, then checking that ours and find list the same folders"
  for c in "${commands[@]}"; do bash -c "$c" >/dev/null; done
  ours_list="$(bash -c "${commands[0]}" | tr '\0' '\n' | sed 's#/$##' | sort)"
  find_list="$(tr '\0' '\n' <"$root.folders" | sort)"
  if [ "$ours_list" != "$find_list" ]; then
    echo "  FOLDERS DIFFER: ours $(wc -l <<<"$ours_list"), find $(wc -l <<<"$find_list")" >&2
  else
    echo "  $(wc -l <<<"$ours_list") folders"
  fi
  # The sizes too: du -sb counts the folders' own blocks' sizes beside the
  # files' bytes, so ours (files only) is compared with find -type f.
  ours_bytes="$($program --list --quiet --total --masks "$masks" "$root" | tail -1 | cut -f1)"
  file_bytes="$(xargs -0 -a "$root.folders" sh -c 'find "$@" -type f -printf "%s\n"' sh |
    awk '{ s += $1 } END { print s + 0 }')"
  echo "  bytes: ours $ours_bytes, files below the folders $file_bytes"

  args=()
  for i in "${!names[@]}"; do args+=(-n "${names[$i]}" "${commands[$i]} >/dev/null"); done
  modes=(warm)
  [ "$cold" = 1 ] && modes+=(cold)
  for mode in "${modes[@]}"; do
    json="$work/search-$mode-$entries.json"
    before="$(load)"
    if [ "$mode" = cold ]; then
      hyperfine --style basic --prepare "$drop" --runs "$(((runs + 1) / 2))" --export-json "$json" "${args[@]}" \
        >"$work/search-$mode-$entries.log"
    else
      hyperfine --style basic --warmup 2 --runs "$runs" --export-json "$json" "${args[@]}" \
        >"$work/search-$mode-$entries.log"
    fi
    echo "== $entries entries, $mode cache (load before: $before; after: $(load))"
    table "$json"
    python3 - "$json" "$mode" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
ours = results.pop("ours")["mean"]
fastest = min(r["mean"] for r in results.values())
goal = 0.8 if sys.argv[2] == "warm" else 1.0
print(f"  ours / fastest other: {ours / fastest:.2f} (goal: at most {goal})")
PY
  done
fi

if [[ " $parts " == *" removal "* ]]; then
  template="$work/removal-$folders_n-$files_n"
  fresh "$template" "folders=$folders_n files=$files_n generator=$generator_id" \
    $gen removal "$template" --folders "$folders_n" --files "$files_n"
  copy="$work/removal-copy"
  list="$work/removal-copy.folders"
  (cd "$template" && for p in p*/node_modules; do printf '%s\0' "$copy/$p"; done) >"$list"
  # A fresh copy each run, and an empty trash and undo record: prepared, not timed.
  reset="rm -rf $copy $XDG_DATA_HOME/Trash $XDG_STATE_HOME/quillfen && cp -a $template $copy"
  runs_removal="$(((runs + 1) / 2))"
  list_cmd="$program --list --quiet --masks node_modules/ $copy"
  trash_cmd="$program --trash --quiet --masks node_modules/ $copy"
  undo_cmd="$program --undo --quiet"
  delete_cmd="$program --delete --yes --quiet --masks node_modules/ $copy"
  rm_cmd="xargs -0 rm -rf <$list"

  echo "== $folders_n folders holding $files_n files: the search alone, trash, undo"
  json="$work/removal-trash.json"
  hyperfine --style basic --runs "$runs_removal" --export-json "$json" \
    -n "search alone" --prepare "$reset" "$list_cmd >/dev/null" \
    -n "trash" --prepare "$reset" "$trash_cmd >/dev/null" \
    -n "undo" --prepare "$reset && $trash_cmd >/dev/null" "$undo_cmd >/dev/null" \
    >"$work/removal-trash.log"
  table "$json"
  python3 - "$json" <<'PY'
import json, sys
r = {x["command"]: x["mean"] for x in json.load(open(sys.argv[1]))["results"]}
print(f"  the trash pass itself (--trash less the search alone): {(r['trash'] - r['search alone']) * 1000:.0f} ms"
      " (goal: under 100 ms)")
print(f"  the undo (no search): {r['undo'] * 1000:.0f} ms (goal: under 100 ms)")
PY
  # The file-system calls of one trash pass and one undo, when strace is there:
  # one rename per folder, and the time the kernel spent in them.
  if command -v strace >/dev/null; then
    bash -c "$reset"
    echo "  file-system calls of --trash (strace -c):"
    strace -f -c -e trace=rename,renameat,renameat2,mkdirat,openat,unlinkat,fsync,fdatasync \
      -o "$work/strace-trash.txt" $trash_cmd >/dev/null || true
    sed 's/^/    /' "$work/strace-trash.txt"
    echo "  file-system calls of --undo (strace -c):"
    strace -f -c -e trace=rename,renameat,renameat2,mkdirat,openat,unlinkat,fsync,fdatasync \
      -o "$work/strace-undo.txt" $undo_cmd >/dev/null || true
    sed 's/^/    /' "$work/strace-undo.txt"
  fi

  echo "== $folders_n folders holding $files_n files: --delete against rm -rf"
  json="$work/removal-delete.json"
  hyperfine --style basic --runs "$runs_removal" --export-json "$json" \
    -n "delete" --prepare "$reset" "$delete_cmd >/dev/null" \
    -n "rm -rf" --prepare "$reset" "$rm_cmd" \
    -n "search alone" --prepare "$reset" "$list_cmd >/dev/null" \
    >"$work/removal-delete.log"
  table "$json"
  python3 - "$json" <<'PY'
import json, sys
r = {x["command"]: x["mean"] for x in json.load(open(sys.argv[1]))["results"]}
print(f"  --delete / rm -rf: {r['delete'] / r['rm -rf']:.2f};"
      f" less the search: {(r['delete'] - r['search alone']) / r['rm -rf']:.2f} (goal: at most 1.2)")
PY
  rm -rf "$copy"
fi
