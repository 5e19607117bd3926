#!/usr/bin/env python3
"""Times tazle --gui under an Xvfb of its own: from the start of the process to its first frame,
and from a key's release (as SDL hands it over) to the next frame, with xdotool's real keys.

Peers in the same run: the start of `tazle --headless` with an empty script (the runtime and the
host without any screen), and a key's press to its next frame.

  bench/graphical/gui_frames.py [BUILD_DIR] [--runs N] [--keys N]

BUILD_DIR defaults to build/ (configure it with -DCMAKE_BUILD_TYPE=Release for figures worth
comparing). Needs xvfb and xdotool (.ci/packages.txt)."""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def start_xvfb():
    read, write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read, 16)
        if not chunk:
            raise SystemExit("Xvfb did not start")
        number += chunk
    os.close(read)
    return xvfb, ":" + number.decode().strip()


def workspace():
    root = tempfile.mkdtemp(prefix="tzbench-gui-")
    for sub in ("src", "dst"):
        os.makedirs(os.path.join(root, sub))
    for i in range(40):
        with open(os.path.join(root, "src", "FILE%02d.TXT" % i), "w") as f:
            f.write("x" * i)
    return root


def tazle_args(build, root):
    return [os.path.join(build, "bin", "tazle"), "--drive", "D=" + root, "--settings", os.path.join(root, "tazle.ini"),
            "D:\\SRC", "D:\\DST"]


def read_trace(path, key):
    values = []
    try:
        with open(path) as f:
            for line in f:
                name, _, value = line.partition(" ")
                if name == key:
                    values.append(int(value))
    except FileNotFoundError:
        pass
    return values


def wait_for(predicate, patience=10.0):
    until = time.monotonic() + patience
    while time.monotonic() < until:
        result = predicate()
        if result:
            return result
        time.sleep(0.001)
    return None


def first_frame(build, root, display):
    trace = os.path.join(root, "trace.txt")
    if os.path.exists(trace):
        os.remove(trace)
    env = dict(os.environ, DISPLAY=display, TAZLE_GUI_TRACE=trace)
    started = time.time_ns()
    proc = subprocess.Popen(tazle_args(build, root) + ["--gui"], env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    frames = wait_for(lambda: read_trace(trace, "first-frame-wall-ns"))
    return proc, trace, (frames[0] - started) / 1e6 if frames else None


def headless_start(build, root):
    script = os.path.join(root, "empty.script")
    open(script, "w").close()
    started = time.monotonic_ns()
    subprocess.run(tazle_args(build, root) + ["--headless", "--script", script], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return (time.monotonic_ns() - started) / 1e6


def key_frames(proc, trace, display, keys):
    env = dict(os.environ, DISPLAY=display)
    subprocess.run(["xdotool", "mousemove", "--sync", "200", "200"], env=env, check=True)
    # Presses and releases apart, so that each has a frame of its own to time.
    press_times = []
    for i in range(keys):
        key = "Down" if i % 2 == 0 else "Up"
        before = len(read_trace(trace, "key-release-to-frame-us"))
        subprocess.run(["xdotool", "keydown", key], env=env, check=True)
        time.sleep(0.03)
        subprocess.run(["xdotool", "keyup", key], env=env, check=True)
        wait_for(lambda: len(read_trace(trace, "key-release-to-frame-us")) > before, 2.0)
    press_times = read_trace(trace, "key-press-to-frame-us")
    release_times = read_trace(trace, "key-release-to-frame-us")
    proc.terminate()
    proc.wait(timeout=10)
    return press_times, release_times


def summary(name, values, unit):
    if not values:
        print("%-34s no figures" % name)
        return
    values = sorted(values)
    print("%-34s median %8.2f %s   min %8.2f   max %8.2f   (%d runs)" %
          (name, statistics.median(values), unit, values[0], values[-1], len(values)))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build", nargs="?", default="build")
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--keys", type=int, default=40)
    args = parser.parse_args()
    for tool in ("Xvfb", "xdotool"):
        if not shutil.which(tool):
            raise SystemExit("%s is not installed (see .ci/packages.txt)" % tool)
    xvfb, display = start_xvfb()
    root = workspace()
    try:
        firsts, headless, presses, releases = [], [], [], []
        for run in range(args.runs):
            headless.append(headless_start(args.build, root))
            proc, trace, ms = first_frame(args.build, root, display)
            if ms is not None:
                firsts.append(ms)
            if run == args.runs - 1:
                p, r = key_frames(proc, trace, display, args.keys)
                presses += [us / 1000 for us in p]
                releases += [us / 1000 for us in r]
            else:
                proc.terminate()
                proc.wait(timeout=10)
        summary("tazle --gui to its first frame", firsts, "ms")
        summary("peer: tazle --headless, no script", headless, "ms")
        summary("key release to its next frame", releases, "ms")
        summary("peer: key press to its next frame", presses, "ms")
    finally:
        xvfb.terminate()
        xvfb.wait(timeout=10)
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
