#!/usr/bin/env python3
"""Start-up to the first byte the caller receives: the built door with its
caller on stdio pipes (LORVO_COM1=stdio, as a BBS hands a native door its
caller), beside `cat` putting the same bytes on the same kind of pipe. Both
are started the same way and timed from the spawn to the first byte readable
on the pipe, so the line and the clock are the same for both.

usage: bench/startup.py BUILD_DIR [RUNS]"""

import os
import select
import statistics
import subprocess
import sys
import tempfile
import time

import doorbench


def first_byte(args, cwd=None, env=None):
    """Milliseconds from the spawn until the first byte can be read from the
    process's stdout pipe, and what arrived in the first read."""
    out_r, out_w = os.pipe()
    in_r, in_w = os.pipe()  # held open: the caller is still there
    try:
        start = time.perf_counter()
        with doorbench.process(args, cwd=cwd, env=env, stdin=in_r, stdout=out_w, stderr=subprocess.DEVNULL):
            os.close(out_w)
            out_w = -1
            ready, _, _ = select.select([out_r], [], [], 10)
            elapsed = (time.perf_counter() - start) * 1000
            if not ready:
                sys.exit(f"{args[0]} sent nothing within 10 s")
            return elapsed, os.read(out_r, 65536)
    finally:
        for fd in (out_r, out_w, in_r, in_w):
            if fd >= 0:
                os.close(fd)


def measure(build, runs=30):
    with doorbench.scratch_bbs(caller_on_com1=True) as bbs:
        env = dict(os.environ, LORVO_COM1="stdio", LORVO_LOCAL="none")
        door = [first_byte([doorbench.lorvo(build), "DOORCONF.CFG"], cwd=bbs, env=env) for _ in range(runs)]
    with tempfile.NamedTemporaryFile(prefix="lorvo-bench-") as f:
        f.write(door[0][1])  # the door's own opening bytes
        f.flush()
        cat = [first_byte(["cat", f.name]) for _ in range(runs)]
    return {"door_ms": statistics.median(t for t, _ in door), "cat_ms": statistics.median(t for t, _ in cat),
            "bytes": len(door[0][1])}


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build-bench"
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 30
    m = measure(build, runs)
    print(f"start-up to the first byte on stdio pipes, median of {runs}: lorvo {m['door_ms']:.2f} ms, "
          f"cat of the same {m['bytes']} bytes {m['cat_ms']:.2f} ms")


if __name__ == "__main__":
    main()
