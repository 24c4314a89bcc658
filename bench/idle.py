#!/usr/bin/env python3
"""What a waiting door costs: CPU share and wake-ups per second of the built
door sitting at a prompt on the local console (in tmux), beside a process
blocked in read() and a busy-wait loop, measured in the same run. Also the
door's peak memory there, beside cat's and a minimal C++ program's.

The door wakes once a minute at a prompt, so its window is two minutes by
default (DOOR_SECONDS); the references' is SECONDS.

usage: bench/idle.py BUILD_DIR [SECONDS [DOOR_SECONDS]]"""

import os
import subprocess
import sys

import doorbench


DOOR_SECONDS = 120


def measure(build, seconds=10, door_seconds=DOOR_SECONDS):
    out = {}
    with doorbench.scratch_bbs() as bbs, doorbench.TmuxDoor(doorbench.lorvo(build), bbs) as door:
        if not door.wait_for("Press Enter", 40):
            sys.exit("the door never reached its prompt:\n" + door.screen())
        out["local"] = doorbench.sample(door.pid, door_seconds)
        out["local_rss_kb"] = doorbench.peak_rss_kb(door.pid)

    minimal = os.path.join(doorbench.build_dir(build), "bench", "minimal_program")
    with doorbench.process(["cat"], stdin=subprocess.PIPE, stdout=subprocess.DEVNULL) as blocked:
        out["blocked"] = doorbench.sample(blocked.pid, seconds)
        out["cat_rss_kb"] = doorbench.peak_rss_kb(blocked.pid)
    with doorbench.process(["sh", "-c", "while :; do :; done"]) as busy:
        out["busy"] = doorbench.sample(busy.pid, seconds)
    if os.path.exists(minimal):
        with doorbench.process([minimal], stdin=subprocess.PIPE, stdout=subprocess.DEVNULL) as small:
            doorbench.sample(small.pid, 0.1)
            out["minimal_rss_kb"] = doorbench.peak_rss_kb(small.pid)
    return out


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build-bench"
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 10
    door_seconds = float(sys.argv[3]) if len(sys.argv) > 3 else DOOR_SECONDS
    m = measure(build, seconds, door_seconds)
    print(f"{'process':<34} {'CPU % of a core':>16} {'wake-ups/s':>11}")
    for label, key in (("lorvo at a prompt (local)", "local"), ("cat blocked in read()", "blocked"),
                       ("busy-wait loop", "busy")):
        cpu, wakes = m[key]
        print(f"{label:<34} {cpu:16.3f} {wakes:11.3f}")
    print(f"peak memory (VmHWM): lorvo {m['local_rss_kb']} kB, cat {m['cat_rss_kb']} kB"
          + (f", minimal C++ program {m['minimal_rss_kb']} kB" if "minimal_rss_kb" in m else ""))


if __name__ == "__main__":
    main()
