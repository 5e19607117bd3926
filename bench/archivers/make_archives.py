#!/usr/bin/env python3
"""Making archives: the stand-ins beside their peers, in one run.

Copies 133 shared libraries of /usr/lib/x86_64-linux-gnu (the first by name of 30 KB to 1.2 MB,
about 31 MB) into a directory, then times, in interleaved pairs, `pkzip -a` of a new archive
beside `zip -r` (wall time and size) and `lharc a` beside one `gzip -6` compressing the files one
after another; on all cores and on one (taskset -c 0). Prints the medians and the ratios.

    bench/archivers/make_archives.py BUILD/bin [--reps 5] [--before OLD_BIN]

--before OLD_BIN adds the stand-ins of another build (the build before the change) on one core.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

LIBS = "/usr/lib/x86_64-linux-gnu"


def pick_libraries(target, count=133):
    names = sorted(n for n in os.listdir(LIBS)
                   if ".so" in n and os.path.isfile(os.path.join(LIBS, n))
                   and not os.path.islink(os.path.join(LIBS, n))
                   and 30000 <= os.path.getsize(os.path.join(LIBS, n)) <= 1200000)[:count]
    for n in names:
        shutil.copy2(os.path.join(LIBS, n), os.path.join(target, n))
    return names


def timed(command, cwd, env=None, out=None):
    start = time.perf_counter()
    done = subprocess.run(command, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                          stdout=out if out else subprocess.DEVNULL, stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - start
    if done.returncode != 0:
        sys.exit(f"{' '.join(command)} failed ({done.returncode}): {done.stderr.decode(errors='replace')}")
    return elapsed


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("bin")
    parser.add_argument("--reps", type=int, default=5)
    parser.add_argument("--before")
    args = parser.parse_args()
    args.bin = os.path.abspath(args.bin)
    args.before = os.path.abspath(args.before) if args.before else None
    work = tempfile.mkdtemp(prefix="make-archives-")
    try:
        files = os.path.join(work, "files")
        out = os.path.join(work, "out")
        os.makedirs(files)
        os.makedirs(out)
        names = pick_libraries(files)
        total = sum(os.path.getsize(os.path.join(files, n)) for n in names)
        print(f"{len(names)} files, {total / 1e6:.1f} MB")

        def stand_in(bin_dir, program, line):
            env = dict(os.environ, TAZLE_DRIVES=f"C=/;D={out}", TAZLE_COMMAND_LINE=line)
            return [os.path.join(bin_dir, program)] + line.split()[1:], env

        def clean():
            for n in os.listdir(out):
                os.remove(os.path.join(out, n))

        def job(kind, bin_dir):
            if kind == "pkzip":
                return stand_in(bin_dir, "pkzip", "pkzip -a D:\\NEW")
            if kind == "lharc":
                return stand_in(bin_dir, "lharc", "lharc a D:\\NEW")
            if kind == "zip":
                return ["zip", "-q", "-r", os.path.join(out, "zip.zip"), "."], None
            return ["sh", "-c", "gzip -6 -c -- * > " + os.path.join(out, "all.gz")], None

        for cores in ("all", "one"):
            prefix = [] if cores == "all" else ["taskset", "-c", "0"]
            pairs = [("pkzip", "zip"), ("lharc", "gzip")]
            kinds = ["pkzip", "zip", "lharc", "gzip"] + (["pkzip-before", "lharc-before"] if args.before and cores == "one" else [])
            times = {k: [] for k in kinds}
            sizes = {}
            for _ in range(args.reps):
                for kind in kinds:
                    clean()
                    base = kind.split("-")[0]
                    command, env = job(base, args.before if kind.endswith("before") else args.bin)
                    times[kind].append(timed(prefix + command, files, env))
                    sizes[kind] = sum(os.path.getsize(os.path.join(out, n)) for n in os.listdir(out))
            med = {k: statistics.median(v) for k, v in times.items()}
            print(f"-- {cores} cores (medians of {args.reps})")
            for ours, peer in pairs:
                print(f"{ours:6} {med[ours]:.3f} s {sizes[ours]:>10} B   {peer:5} {med[peer]:.3f} s {sizes[peer]:>10} B"
                      f"   time {med[ours] / med[peer]:.2f}x  size {sizes[ours] / sizes[peer]:.4f}x")
            for kind in kinds:
                if kind.endswith("before"):
                    now = kind.split("-")[0]
                    print(f"{kind:13} {med[kind]:.3f} s   now {med[now]:.3f} s   {med[now] / med[kind]:.2f}x")
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
