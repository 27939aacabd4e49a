#!/usr/bin/env python3
"""Makes the files a removal benchmark run removes, and the lists that name them.

gen_removal.py ROOT --files N --layout LAYOUT [--empty DIR]

LAYOUT:
  spread    N files in folders of 1000 (d000/f000000.obj ...)
  same      one folder per file, every file named a.obj
  distinct  one folder per file, every file named differently (a000000.obj ...)

Writes, beside ROOT:
  ROOT.list  "path<TAB>device<TAB>inode" per line, as a search would record them
  ROOT.rel   paths relative to ROOT, NUL-separated (for xargs -0 rm)
  ROOT.args  full paths, NUL-separated (for xargs -0 trash-put)
--empty DIR removes DIR first (a trash left by the previous run).
"""
import argparse
import os
import shutil


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("root")
    parser.add_argument("--files", type=int, required=True)
    parser.add_argument("--layout", choices=("spread", "same", "distinct"), required=True)
    parser.add_argument("--empty")
    args = parser.parse_args()

    root = os.path.abspath(args.root)
    if args.empty:
        shutil.rmtree(args.empty, ignore_errors=True)
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(root)

    relative = []
    for i in range(args.files):
        if args.layout == "spread":
            folder, name = f"d{i // 1000:03d}", f"f{i:06d}.obj"
        else:
            folder = f"d{i:06d}"
            name = "a.obj" if args.layout == "same" else f"a{i:06d}.obj"
        if args.layout != "spread" or i % 1000 == 0:
            os.mkdir(os.path.join(root, folder))
        relative.append(f"{folder}/{name}")
        os.close(os.open(os.path.join(root, relative[-1]), os.O_WRONLY | os.O_CREAT, 0o644))

    with open(root + ".list", "w") as listed, open(root + ".rel", "w") as rel, open(root + ".args", "w") as full:
        for r in relative:
            path = os.path.join(root, r)
            st = os.lstat(path)
            listed.write(f"{path}\t{st.st_dev}\t{st.st_ino}\n")
            rel.write(r + "\0")
            full.write(path + "\0")


if __name__ == "__main__":
    main()
