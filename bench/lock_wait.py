#!/usr/bin/env python3
"""What a door costs while it waits for a lock another node never lets go
of: CPU share and wake-ups per second of the built door (a local visit of a
returning player, whose file this script holds locked with fcntl), and the
time from SIGTERM to the door's end in that wait. The wait ends by itself
after 30 seconds; the window measured lies inside it.

usage: bench/lock_wait.py BUILD_DIR [SECONDS]"""

import fcntl
import os
import signal
import struct
import subprocess
import sys
import time

import doorbench

# The local sample's caller, and his player file.
CALLER = "JANE DOE"
PLAYER_FILE = "JANOE.DAT"
# From the start to the wait: the title and the greeting's pauses.
INTO_THE_WAIT_S = 7


def record(text):
    return struct.pack("<H", len(text)) + text.encode() + b"\0" * (126 - len(text))


def measure(build, seconds=10):
    seconds = min(seconds, 30 - INTO_THE_WAIT_S - 2)
    with doorbench.scratch_bbs() as bbs:
        path = os.path.join(bbs, PLAYER_FILE)
        with open(path, "wb") as f:
            f.write(record(CALLER) + record("01-01-2000") + record(" 120"))
        with open(path, "r+b") as held:
            fcntl.lockf(held, fcntl.LOCK_EX)
            env = dict(os.environ, LORVO_LOCAL="none")
            with doorbench.process([doorbench.lorvo(build), "DOORCONF.CFG"], cwd=bbs, env=env,
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL) as door:
                time.sleep(INTO_THE_WAIT_S)
                cpu, wakes = doorbench.sample(door.pid, seconds, settle=0)
                if door.poll() is not None:
                    sys.exit("the door ended before the wait was measured")
                started = time.monotonic()
                door.send_signal(signal.SIGTERM)
                status = door.wait(10)
                ended_ms = 1000 * (time.monotonic() - started)
    return {"waiting": (cpu, wakes), "sigterm_ms": ended_ms, "status": status}


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build-bench"
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 10
    m = measure(build, seconds)
    cpu, wakes = m["waiting"]
    print(f"waiting for a held lock: {cpu:.3f} % of a core, {wakes:.2f} wake-ups/s")
    print(f"SIGTERM in the wait to the door's end: {m['sigterm_ms']:.1f} ms (status {m['status']})")


if __name__ == "__main__":
    main()
