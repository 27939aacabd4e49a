#!/usr/bin/env python3
"""Generates trees for the folder-mask benchmark (compare_folders.sh).

    gen_folders.py search ROOT --entries N [--seed S]
    gen_folders.py removal ROOT --folders F --files N

search: a build tree of about N entries in which folders named
node_modules/, __pycache__/ and target/ hold about half the files. The rest
is gen_tree.py's tree (N/2 entries); the artifact folders are then hung
under its folders, as projects hold them: node_modules/ deep (packages with
lib/ and dist/ folders, many small files), __pycache__/ flat (*.pyc beside
sources), target/ a few big folders of build output. Files get a size but
no data (ftruncate). Writes ROOT.folders: the matched folders' paths,
NUL-separated, sorted (what find -prune finds).

removal: F folders ROOT/pNNN/node_modules/ holding N files between them
(folders of 100 files), the tree a removal run copies and removes.
"""
import argparse
import os
import random
import subprocess
import sys

ARTIFACTS = ("node_modules", "__pycache__", "target")


def sized(dfd, name, size):
    fd = os.open(name, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o644, dir_fd=dfd)
    if size:
        os.ftruncate(fd, size)
    os.close(fd)


def fill(folder, files, rng, subfolder_every):
    """Puts `files` files below `folder`, a new subfolder every
    `subfolder_every` files, two levels deep; returns the entries made."""
    made = 0
    os.mkdir(folder)
    made += 1
    current, dfd = folder, os.open(folder, os.O_RDONLY | os.O_DIRECTORY)
    for k in range(files):
        if subfolder_every and k % subfolder_every == 0 and k:
            os.close(dfd)
            parent = folder if rng.random() < 0.5 else current
            current = os.path.join(parent, f"pkg{k}")
            os.mkdir(current)
            made += 1
            dfd = os.open(current, os.O_RDONLY | os.O_DIRECTORY)
        sized(dfd, f"f{k}.{rng.choice(('js', 'pyc', 'rlib', 'o', 'json', 'd'))}",
              int(rng.paretovariate(1.1) * 600) if rng.random() < 0.9 else 0)
        made += 1
    os.close(dfd)
    return made


def search_tree(args):
    rng = random.Random(args.seed)
    half = args.entries // 2
    here = os.path.dirname(os.path.abspath(__file__))
    subprocess.run([sys.executable, os.path.join(here, "gen_tree.py"), args.root, "--entries", str(half),
                    "--seed", str(args.seed)], check=True)
    folders = [dirpath for dirpath, _, _ in os.walk(args.root) if dirpath != args.root]
    folders.sort()
    rng.shuffle(folders)
    made, listed, used = 0, [], set()
    for parent in folders:
        if made >= args.entries - half:
            break
        kind = rng.choices(ARTIFACTS, weights=(5, 3, 2))[0]
        if (parent, kind) in used or os.path.basename(parent) in ARTIFACTS:
            continue
        used.add((parent, kind))
        if kind == "node_modules":
            count, every = rng.randint(200, 3000), 40
        elif kind == "__pycache__":
            count, every = rng.randint(5, 60), 0
        else:
            count, every = rng.randint(100, 2000), 250
        path = os.path.join(parent, kind)
        if os.path.exists(path):
            continue
        made += fill(path, count, rng, every)
        listed.append(path)
    # Matched folders inside matched folders are not listed on their own:
    # keep only the outermost, as find -prune prints them.
    listed.sort()
    outer = []
    for path in listed:
        if not any(path.startswith(o + "/") for o in outer):
            outer.append(path)
    with open(args.root.rstrip("/") + ".folders", "wb") as out:
        out.write(b"".join(os.fsencode(p) + b"\0" for p in sorted(outer)))
    print(f"gen_folders: {half} entries of gen_tree.py, {made} in {len(outer)} artifact folders under {args.root}")


def removal_tree(args):
    rng = random.Random(1)
    os.makedirs(args.root)
    per = args.files // args.folders
    for i in range(args.folders):
        top = os.path.join(args.root, f"p{i:03d}")
        os.mkdir(top)
        fill(os.path.join(top, "node_modules"), per, rng, 100)
    print(f"gen_folders: {args.folders} node_modules/ holding {per * args.folders} files under {args.root}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    sub = parser.add_subparsers(dest="kind", required=True)
    s = sub.add_parser("search")
    s.add_argument("root")
    s.add_argument("--entries", type=int, required=True)
    s.add_argument("--seed", type=int, default=1)
    r = sub.add_parser("removal")
    r.add_argument("root")
    r.add_argument("--folders", type=int, required=True)
    r.add_argument("--files", type=int, required=True)
    args = parser.parse_args()
    if os.path.exists(args.root) and os.listdir(args.root):
        sys.exit(f"gen_folders: {args.root} is not empty")
    search_tree(args) if args.kind == "search" else removal_tree(args)


if __name__ == "__main__":
    main()
