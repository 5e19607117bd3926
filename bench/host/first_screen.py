#!/usr/bin/env python3
"""tazle's first screen beside mc's, on the same directory of N files, in one run.

Each program runs in a tmux session of its own, both panels on the directory, with a home of its
own (no user settings). The time runs from the start of the session until both panels show the
directory's first file; the resident memory (VmRSS) is read then. Runs are interleaved pairs;
the medians and the ratios are printed.

    bench/host/first_screen.py BUILD/bin [--sizes 10000,100000] [--reps 5] [--names long|short]

Needs tmux and mc (Debian's packages).
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from many_files import make_files  # noqa: E402

COLUMNS, LINES = 160, 50
runs_started = 0


def tmux(*args, check=True):
    # A server per run: a server that is going away takes no new session.
    socket = f"tazle-bench-{os.getpid()}-{runs_started}"
    return subprocess.run(["tmux", "-L", socket, *args], check=check, capture_output=True, text=True)


def resident_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def first_screen(command, marker, env, timeout=600.0):
    """Seconds until `marker` shows twice (both panels), and the resident KiB then."""
    global runs_started
    runs_started += 1
    start = time.perf_counter()
    tmux("new-session", "-d", "-s", "bench", "-x", str(COLUMNS), "-y", str(LINES),
         "exec env " + " ".join(f"{k}='{v}'" for k, v in env.items()) + " " + command)
    pid = int(tmux("display", "-p", "-t", "bench", "#{pane_pid}").stdout.strip())
    while True:
        screen = tmux("capture-pane", "-p", "-t", "bench", check=False).stdout
        if screen.count(marker) >= 2:
            elapsed = time.perf_counter() - start
            break
        if time.perf_counter() - start > timeout:
            tmux("kill-server", check=False)
            sys.exit(f"{command}: no first screen after {timeout} s:\n{screen}")
        time.sleep(0.001)
    rss = resident_kib(pid)
    tmux("kill-server", check=False)
    return elapsed, rss


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("bin", help="the build's bin directory (Release)")
    parser.add_argument("--sizes", default="10000,100000")
    parser.add_argument("--reps", type=int, default=5)
    parser.add_argument("--names", choices=("long", "short"), default="long")
    args = parser.parse_args()
    for tool in ("tmux", "mc"):
        if not shutil.which(tool):
            sys.exit(f"{tool} is needed (Debian's package)")
    tazle = os.path.join(os.path.abspath(args.bin), "tazle")
    long_names = args.names == "long"

    with tempfile.TemporaryDirectory(prefix="tazle-first-screen-") as work:
        home = os.path.join(work, "home")
        os.makedirs(home)
        env = {"HOME": home, "TERM": "xterm-256color", "LANG": "C.UTF-8"}
        print(f"{'files':>8} {'tazle ms':>9} {'mc ms':>8} {'ratio':>6} {'tazle KiB':>10} {'mc KiB':>8} {'ratio':>6}")
        for n in (int(s) for s in args.sizes.split(",")):
            directory = os.path.join(work, f"files-{n}")
            make_files(directory, n, long_names)
            runs = {
                # tazle's panels show DOS names; its first file is the first alias or name.
                "tazle": (f"'{tazle}' '{directory}' '{directory}' --settings '{home}/tazle.ini'",
                          "LONGFI~1.TXT" if long_names else "F0000000.TXT"),
                "mc": (f"mc -u '{directory}' '{directory}'",
                       "Long file name 000000.txt" if long_names else "F0000000.TXT"),
            }
            times = {k: [] for k in runs}
            memory = {k: [] for k in runs}
            for _ in range(args.reps):
                for which, (command, marker) in runs.items():
                    elapsed, rss = first_screen(command, marker, env)
                    times[which].append(elapsed)
                    memory[which].append(rss)
            t = {k: statistics.median(v) for k, v in times.items()}
            m = {k: statistics.median(v) for k, v in memory.items()}
            print(f"{n:8d} {t['tazle'] * 1e3:9.1f} {t['mc'] * 1e3:8.1f} {t['tazle'] / t['mc']:6.2f} "
                  f"{m['tazle']:10.0f} {m['mc']:8.0f} {m['tazle'] / m['mc']:6.2f}", flush=True)
            shutil.rmtree(directory)


if __name__ == "__main__":
    main()
