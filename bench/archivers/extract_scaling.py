#!/usr/bin/env python3
"""Extraction of many small files by the stand-ins beside their peers, in one run.

Makes a ZIP and an LHA archive of N small files for each size, then times, in interleaved
pairs on fresh empty targets, `pkunzip` against `unzip` and `lharc e` against `lhasa x` on the
same archive. Prints the medians, the ratios and the exponent of the stand-ins' time fitted over
the sizes (time ~ N^k). Two name sets: 8.3 names, and long names that all need aliases of one
basis (the worst case for the DOS view).

    bench/archivers/extract_scaling.py BUILD/bin [--sizes 1000,10000] [--large] [--reps 3] [--bytes N]

--large adds 100,000 files (slow to make). --reversed lists the ZIP's members in its central
directory in the reverse of their order in the file, so that no member follows the one before
(each read of the archive starts afresh). --bytes 70000 fills each file with that many random
bytes, past the 64 KiB a file may wait in memory: the stand-ins' slower way, made on the disk
without a name and named where it goes.
"""

import argparse
import math
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from many_files import make_files  # noqa: E402


def run(command, cwd):
    start = time.perf_counter()
    done = subprocess.run(command, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - start
    if done.returncode != 0:
        sys.exit(f"{' '.join(command)} failed ({done.returncode}): {done.stderr.decode(errors='replace')}")
    return elapsed


def time_pair(work, ours, peer, reps, expected):
    """Median seconds of `ours` and `peer`, each run in a fresh empty target, pairs interleaved."""
    times = {"ours": [], "peer": []}
    for rep in range(reps):
        for which, command in (("ours", ours), ("peer", peer)):
            target = os.path.join(work, f"out-{which}-{rep}")
            os.makedirs(target)
            times[which].append(run(command, target))
            got = len(os.listdir(target))
            if got != expected:
                sys.exit(f"{' '.join(command)} left {got} files, not {expected}")
            shutil.rmtree(target)
    return statistics.median(times["ours"]), statistics.median(times["peer"])


def reverse_central_directory(archive):
    """Rewrites the central directory of `archive` with its entries in reverse order."""
    with open(archive, "rb") as f:
        data = f.read()
    end = data.rfind(b"PK\x05\x06")
    count, size, offset = struct.unpack("<HII", data[end + 10:end + 20])
    directory, entries, at = data[offset:offset + size], [], 0
    while at < len(directory):
        name, extra, comment = struct.unpack("<HHH", directory[at + 28:at + 34])
        length = 46 + name + extra + comment
        entries.append(directory[at:at + length])
        at += length
    if len(entries) != count:
        sys.exit(f"{archive}: {len(entries)} central directory entries, not {count}")
    with open(archive, "wb") as f:
        f.write(data[:offset] + b"".join(reversed(entries)) + data[offset + size:])


def fitted_exponent(points):
    xs = [math.log(n) for n, _ in points]
    ys = [math.log(t) for _, t in points]
    mx, my = statistics.fmean(xs), statistics.fmean(ys)
    return sum((x - mx) * (y - my) for x, y in zip(xs, ys)) / sum((x - mx) ** 2 for x in xs)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("bin", help="the build's bin directory (pkunzip, lharc)")
    parser.add_argument("--sizes", default="1000,10000")
    parser.add_argument("--large", action="store_true", help="add 100,000 files")
    parser.add_argument("--reps", type=int, default=3)
    parser.add_argument("--names", choices=["short", "long", "both"], default="both")
    parser.add_argument("--bytes", type=int, default=None, help="random bytes in each file")
    parser.add_argument("--reversed", action="store_true", help="the ZIP's directory in reverse order")
    args = parser.parse_args()

    sizes = [int(s) for s in args.sizes.split(",")]
    if args.large:
        sizes.append(100000)
    for tool in ("zip", "unzip", "lhasa"):
        if shutil.which(tool) is None:
            sys.exit(f"{tool} is not installed")
    pkunzip = os.path.join(os.path.abspath(args.bin), "pkunzip")
    lharc = os.path.join(os.path.abspath(args.bin), "lharc")
    name_sets = {"short": [False], "long": [True], "both": [False, True]}[args.names]

    with tempfile.TemporaryDirectory(prefix="tazle-extract-") as work:
        for long_names in name_sets:
            label = "long names" if long_names else "8.3 names"
            points = {"pkunzip": [], "lharc e": []}
            print(f"{label}:")
            print(f"{'files':>8} {'pkunzip':>9} {'unzip':>9} {'ratio':>6}   {'lharc e':>9} {'lhasa x':>9} {'ratio':>6}")
            for n in sizes:
                case = os.path.join(work, f"{n}-{'long' if long_names else 'short'}")
                source = os.path.join(case, "src")
                make_files(source, n, long_names, args.bytes)
                subprocess.run(["zip", "-q", "-0", "-r", os.path.join(case, "A.ZIP"), "."], cwd=source, check=True)
                if args.reversed:
                    reverse_central_directory(os.path.join(case, "A.ZIP"))
                subprocess.run([lharc, "a", os.path.join("..", "A.LZH"), "*.*"], cwd=source, check=True,
                               stdout=subprocess.DEVNULL)
                shutil.rmtree(source)
                zip_ours, zip_peer = time_pair(case, [pkunzip, "-o", os.path.join("..", "A.ZIP")],
                                               ["unzip", "-q", "-o", os.path.join("..", "A.ZIP")], args.reps, n)
                lha_ours, lha_peer = time_pair(case, [lharc, "e", os.path.join("..", "A.LZH")],
                                               ["lhasa", "xq", os.path.join("..", "A.LZH")], args.reps, n)
                points["pkunzip"].append((n, zip_ours))
                points["lharc e"].append((n, lha_ours))
                print(f"{n:>8} {zip_ours:>8.3f}s {zip_peer:>8.3f}s {zip_ours / zip_peer:>6.2f}   "
                      f"{lha_ours:>8.3f}s {lha_peer:>8.3f}s {lha_ours / lha_peer:>6.2f}", flush=True)
                shutil.rmtree(case)
            if len(sizes) > 1:
                for program, series in points.items():
                    print(f"  {program}: time grows as N^{fitted_exponent(series):.2f}")


if __name__ == "__main__":
    main()
