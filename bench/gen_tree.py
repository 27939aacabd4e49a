#!/usr/bin/env python3
"""Generates a synthetic software build tree for the search benchmark.

    gen_tree.py ROOT --entries N --seed S

Creates about N entries (folders and files) under ROOT, folders up to 8 deep.
Most names are ordinary sources and build outputs; about 7% of the files are
junk that the default masks find (*.*~, *.il?, *.tds, *.obj, *.bak, *.~*),
plus some *.dsk (a mask that is off by default), near misses that no mask
matches, and folders named like masks (old.bak/). Files get a size but no
data (ftruncate), so the tree takes almost no disk space. No symbolic links:
find -type f would skip them while the search lists them.

No junk name matches two default masks, so one-pass tools that print each
file once find exactly as many files as the search lists rows.

With --ecosystems SHARE, about SHARE of the entries are planted as the
folders build tools leave, for the cost of the evidence a folder mask can
ask for: target/ (Cargo.toml beside some, a CACHEDIR.TAG with the standard
signature inside some), node_modules/ (package.json beside some) and build/
(CMakeCache.txt inside some), each holding a few files and a subfolder. The
rest are the same without their evidence, as a name-only mask would still
list them. Off by default, and then the tree is exactly the one the same
seed always gave.
"""

import argparse
import os
import random
import sys

MAX_DEPTH = 8

WORDS = (
    "main util parser lexer token buffer stream socket client server config "
    "options window dialog form unit report export import model view render "
    "cache index table query engine driver module plugin loader player audio "
    "video image codec crypto hash list queue stack graph node tree string "
    "array memory alloc thread mutex event timer clock file path folder disk "
    "scan search match mask size text sort order select remove trash setting"
).split()

DIR_WORDS = (
    "src lib include test tests doc docs build obj bin out tmp res assets "
    "core common shared util tools ext third_party vendor platform ui net io "
    "data gen generated debug release win32 linux x64 forms units pkg"
).split()

# Ordinary files: extension and relative weight.
ORDINARY = [
    (".cpp", 20), (".h", 18), (".c", 8), (".hpp", 4), (".pas", 6), (".dfm", 3),
    (".o", 8), (".a", 1), (".so", 1), (".py", 3), (".txt", 3), (".md", 2),
    (".json", 2), (".xml", 2), (".png", 4), (".ini", 1), (".dpr", 1), (".res", 1),
    (".mk", 1), (".cmake", 1), (".d", 2), ("", 1),
]

# Junk names, each matching exactly one default mask; case varies.
JUNK = [
    (".obj", 30), (".OBJ", 4), (".bak", 10), (".Bak", 2), (".tds", 4),
    (".ilc", 3), (".ild", 3), (".ils", 3), (".ilf", 2), (".ILS", 1),
    (".~pas", 6), (".~dfm", 4), (".~cpp", 2), (".pas~", 5), (".cpp~", 4),
    (".h~", 3), (".txt~", 2),
]

# Names no default mask matches, however close they look.
NEAR_MISS = [
    ("~", 3), (".il", 2), (".ilcx", 2), (".objx", 2), (".bak2", 2), ("_bak", 2),
    (".tds.txt", 1), (".ob", 1),
]

# Folders named like masks: never listed, always entered.
JUNK_DIRS = ["old.bak", "backup.obj", "save.~1", "copy.ilk~", "x.tds"]

# Planted by --ecosystems: (folder, marker beside it, marker inside it), and
# the share of each kind that carries its markers.
ECOSYSTEMS = [
    ("target", "Cargo.toml", None),
    ("node_modules", "package.json", None),
    ("build", None, "CMakeCache.txt"),
]
WITH_EVIDENCE = 0.6
CACHEDIR_TAG = b"Signature: 8a477f597d28d172789f06886806bc55\n# This file is a cache directory tag.\n"


def weighted(table):
    names = [name for name, _ in table]
    cum, total = [], 0
    for _, w in table:
        total += w
        cum.append(total)
    return names, cum


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("root")
    parser.add_argument("--entries", type=int, required=True)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--junk", type=float, default=0.07, help="share of junk files")
    parser.add_argument("--ecosystems", type=float, default=0.0,
                        help="share of the entries planted as build tools' folders and their markers")
    parser.add_argument("--folders", type=int, default=0,
                        help="how many of the entries are folders (default: 8%%)")
    parser.add_argument("--shape", choices=("build", "python"), default="build",
                        help="python: packages of sources with their __pycache__/*.pyc, C files with their "
                             "objects, a few *.bak")
    args = parser.parse_args()

    rng = random.Random(args.seed)
    n = max(args.entries, 2)
    n_dirs = args.folders if args.folders > 0 else max(1, int(n * 0.08))
    planted_budget = int(n * args.ecosystems)
    n_files = n - n_dirs - planted_budget

    os.makedirs(args.root, exist_ok=True)
    if os.listdir(args.root):
        sys.exit(f"gen_tree: {args.root} is not empty")

    # Folders: each new one gets a depth drawn from a build tree's usual
    # profile (most folders 3 to 6 deep), then hangs under a folder one level
    # up, with a pull towards recent ones (projects grow in clusters) so
    # fan-out varies from 1 to dozens.
    depth_weights = [0, 2, 6, 12, 18, 20, 18, 14, 10]
    parents = [-1]
    depth = [0]
    names = [""]
    by_depth = [[0]] + [[] for _ in range(MAX_DEPTH)]
    child_names = [set()]
    for i in range(1, n_dirs + 1):
        d = rng.choices(range(MAX_DEPTH + 1), weights=depth_weights)[0]
        while not by_depth[d - 1]:
            d -= 1
        level = by_depth[d - 1]
        if rng.random() < 0.5:
            parent = level[-1 - int(rng.random() ** 2 * min(len(level), 50))]
        else:
            parent = rng.choice(level)
        r = rng.random()
        if r < 0.03:
            base = rng.choice(JUNK_DIRS)
        elif r < 0.6:
            base = rng.choice(DIR_WORDS)
        else:
            base = f"{rng.choice(WORDS)}_{rng.randrange(1000)}"
        name, k = base, 1
        while name in child_names[parent]:
            k += 1
            name = f"{base}{k}"
        child_names[parent].add(name)
        parents.append(parent)
        depth.append(depth[parent] + 1)
        names.append(name)
        child_names.append(set())
        by_depth[d].append(i)

    # Files per folder: skewed, some folders (object output) hold hundreds.
    weights = [min(rng.paretovariate(1.3), 300.0) for _ in names]
    cum, total = [], 0.0
    for w in weights:
        total += w
        cum.append(total)
    counts = [0] * len(names)
    for d in rng.choices(range(len(names)), cum_weights=cum, k=n_files):
        counts[d] += 1

    ordinary_names, ordinary_cum = weighted(ORDINARY)
    junk_names, junk_cum = weighted(JUNK)
    miss_names, miss_cum = weighted(NEAR_MISS)

    # Folders first (a parent always precedes its children), then each
    # folder's files through one descriptor at a time.
    paths = [args.root]
    for i in range(1, len(names)):
        paths.append(os.path.join(paths[parents[i]], names[i]))
        os.mkdir(paths[i])
    if args.shape == "python":
        made_files = python_files(paths, counts, rng)
        print(f"gen_tree: {len(names) - 1} folders, {made_files} files under {args.root} (python shape)")
        return
    made_files = 0
    for i in range(len(names)):
        dfd = os.open(paths[i], os.O_RDONLY | os.O_DIRECTORY)
        for k in range(counts[i]):
            stem = f"{rng.choice(WORDS)}{k}"
            r = rng.random()
            if r < args.junk:
                ext = rng.choices(junk_names, cum_weights=junk_cum)[0]
            elif r < args.junk + 0.004:
                ext = ".dsk"
            elif r < args.junk + 0.010:
                ext = rng.choices(miss_names, cum_weights=miss_cum)[0]
            elif r < args.junk + 0.011:
                stem, ext = f".~lock.{stem}.odt#", ""  # editor lock file: hidden, *.~*
            else:
                ext = rng.choices(ordinary_names, cum_weights=ordinary_cum)[0]
            fd = os.open(stem + ext, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o644, dir_fd=dfd)
            if rng.random() < 0.9:
                os.ftruncate(fd, int(rng.paretovariate(1.1) * 600))
            os.close(fd)
            made_files += 1
        os.close(dfd)
    planted = plant_ecosystems(paths, child_names, planted_budget, random.Random(args.seed + 1))
    print(f"gen_tree: {len(names) - 1} folders, {made_files} files under {args.root}" +
          (f", {planted} entries planted by --ecosystems" if args.ecosystems else ""))


def python_files(paths, counts, rng):
    """Fills each folder with about its count of files as an installed
    Python library and a C extension's build leave them: NAME.py with
    __pycache__/NAME.cpython-311.pyc, NAME.c with NAME.o beside, headers,
    data files, and a few NAME.bak. Returns how many files were made."""
    made = 0
    for i, path in enumerate(paths):
        want = counts[i]
        if want == 0:
            continue
        cache = None
        k = 0
        while want > 0:
            stem = f"{rng.choice(WORDS)}{k}"
            k += 1
            r = rng.random()
            if r < 0.45:
                if cache is None:
                    cache = os.path.join(path, "__pycache__")
                    os.mkdir(cache)
                touch(os.path.join(path, stem + ".py"), int(rng.paretovariate(1.1) * 900))
                touch(os.path.join(cache, stem + ".cpython-311.pyc"), int(rng.paretovariate(1.1) * 700))
                want -= 2
                made += 2
            elif r < 0.60:
                touch(os.path.join(path, stem + ".c"), int(rng.paretovariate(1.1) * 900))
                touch(os.path.join(path, stem + ".o"), int(rng.paretovariate(1.1) * 1200))
                want -= 2
                made += 2
            else:
                ext = rng.choices((".h", ".txt", ".json", ".pyi", ".so", ".bak", ".cfg"),
                                  weights=(20, 10, 8, 10, 4, 3, 5))[0]
                touch(os.path.join(path, stem + ext), int(rng.paretovariate(1.1) * 600))
                want -= 1
                made += 1
    return made


def touch(path, size):
    fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o644)
    os.ftruncate(fd, size)
    os.close(fd)


def plant_ecosystems(paths, child_names, budget, rng):
    """Plants build tools' folders under random folders until `budget`
    entries are made; returns how many were. Its own random stream, so the
    rest of the tree does not depend on it."""
    made = 0
    tries = 0
    while made < budget and tries < 100 * max(budget, 1):
        tries += 1
        parent = rng.randrange(len(paths))
        folder, beside, inside = rng.choice(ECOSYSTEMS)
        if folder in child_names[parent]:
            continue
        child_names[parent].add(folder)
        top = os.path.join(paths[parent], folder)
        os.mkdir(top)
        deeper = os.path.join(top, rng.choice(["debug", "deps", "lib", "CMakeFiles", "pkg"]))
        os.mkdir(deeper)
        made += 2
        for k in range(rng.randint(4, 30)):
            touch(os.path.join(deeper if k % 3 else top, f"{rng.choice(WORDS)}{k}.out"),
                  int(rng.paretovariate(1.1) * 600))
            made += 1
        if rng.random() < WITH_EVIDENCE:
            if beside is not None and beside not in child_names[parent]:
                child_names[parent].add(beside)
                touch(os.path.join(paths[parent], beside), 200)
                made += 1
            if inside is not None:
                touch(os.path.join(top, inside), 20000)
                made += 1
            if folder == "target" and rng.random() < 0.5:
                with open(os.path.join(top, "CACHEDIR.TAG"), "wb") as tag:
                    tag.write(CACHEDIR_TAG)
                made += 1
    return made


if __name__ == "__main__":
    main()
