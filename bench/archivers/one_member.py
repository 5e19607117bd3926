#!/usr/bin/env python3
"""Extraction of one large member by the stand-ins beside their peers and the floor, in one run.

Makes one file of --mb megabytes (text-like words, about 3:1 under deflate), puts it in a ZIP
(zip -6), an LHA archive (lharc a, -lh5-) and an uncompressed tar, then times, in interleaved
rounds on fresh empty targets, `pkunzip` and `unzip` on the ZIP, `lharc e` and `lhasa x` on the
LHA archive, and `tar x` of the tar (the floor: the same bytes written with no decoding).
Prints the medians and the ratios.

    bench/archivers/one_member.py BUILD/bin [--mb 100] [--reps 5]
"""

import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def run(command, cwd):
    start = time.perf_counter()
    done = subprocess.run(command, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - start
    if done.returncode != 0:
        sys.exit(f"{' '.join(command)} failed ({done.returncode}): {done.stderr.decode(errors='replace')}")
    return elapsed


def make_member(path, size):
    rng = random.Random(7)
    words = ["".join(rng.choice("abcdefghijklmnopqrstuvwxyz") for _ in range(rng.randint(2, 9)))
             for _ in range(5000)]
    with open(path, "wb") as f:
        written = 0
        while written < size:
            line = (" ".join(rng.choice(words) for _ in range(12)) + f" {rng.randint(0, 10**6)}\n").encode()
            line = line[:size - written]
            f.write(line)
            written += len(line)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("bin", help="the build's bin directory (pkunzip, lharc)")
    parser.add_argument("--mb", type=int, default=100)
    parser.add_argument("--reps", type=int, default=5)
    args = parser.parse_args()
    for tool in ("zip", "unzip", "lhasa", "tar"):
        if shutil.which(tool) is None:
            sys.exit(f"{tool} is not installed")
    pkunzip = os.path.join(os.path.abspath(args.bin), "pkunzip")
    lharc = os.path.join(os.path.abspath(args.bin), "lharc")
    size = args.mb * 1000 * 1000

    with tempfile.TemporaryDirectory(prefix="tazle-one-member-", dir=os.getcwd()) as work:
        source = os.path.join(work, "src")
        os.makedirs(source)
        make_member(os.path.join(source, "BIG.DAT"), size)
        subprocess.run(["zip", "-q", "-6", os.path.join(work, "A.ZIP"), "BIG.DAT"], cwd=source, check=True)
        subprocess.run([lharc, "a", os.path.join("..", "A.LZH"), "BIG.DAT"], cwd=source, check=True,
                       stdout=subprocess.DEVNULL)
        subprocess.run(["tar", "cf", os.path.join(work, "A.TAR"), "BIG.DAT"], cwd=source, check=True)
        shutil.rmtree(source)
        commands = {
            "pkunzip": [pkunzip, "-o", os.path.join("..", "A.ZIP")],
            "unzip": ["unzip", "-q", "-o", os.path.join("..", "A.ZIP")],
            "lharc e": [lharc, "e", os.path.join("..", "A.LZH")],
            "lhasa x": ["lhasa", "xq", os.path.join("..", "A.LZH")],
            "tar x": ["tar", "xf", os.path.join("..", "A.TAR")],
        }
        times = {name: [] for name in commands}
        for rep in range(args.reps):
            for name, command in commands.items():
                target = os.path.join(work, f"out-{rep}")
                os.makedirs(target)
                times[name].append(run(command, target))
                got = os.path.getsize(os.path.join(target, "BIG.DAT"))
                if got != size:
                    sys.exit(f"{name} left {got} bytes, not {size}")
                shutil.rmtree(target)
        median = {name: statistics.median(t) for name, t in times.items()}
        print(f"one member of {args.mb} MB, median of {args.reps} interleaved rounds:")
        for name, t in median.items():
            print(f"  {name:<8} {t:7.3f}s  {t / median['tar x']:5.2f}x tar x")
        print(f"  pkunzip / unzip   {median['pkunzip'] / median['unzip']:.2f}")
        print(f"  lharc e / lhasa x {median['lharc e'] / median['lhasa x']:.2f}")


if __name__ == "__main__":
    main()
