#!/usr/bin/env python3
"""Fifty nodes closing at once: fifty doors of one board in one directory,
each with its caller on stdio pipes (five callers to a name, so that the
player files as well as the bulletin are fought over), all brought to the
question prompt; then every caller quits at the same moment. Measured for
each door: from the caller's quit to the exit prompt on his line, which spans
the closing's store under the locks (the player file, then the bulletin) and
the listing. The median and the slowest of the fifty.

usage: bench/closings.py BUILD_DIR [NODES]"""

import os
import select
import statistics
import subprocess
import sys
import time

import doorbench

NAMES = 10
PROMPT = b"To Return To BENCH BBS: "
EXIT_PROMPT = b"Press Enter To Exit Lorvo Trivia!"


class Node:
    """One node's door with its caller on a pair of pipes."""

    def __init__(self, build, bbs, node):
        name = f"NODE{node:02d}"
        os.makedirs(os.path.join(bbs, name))
        lines = list(doorbench.DOOR_SYS)
        lines[3] = str(node)
        lines[9] = f"BENCH CALLER {node % NAMES}"
        with open(os.path.join(bbs, name, "DOOR.SYS"), "w", newline="") as f:
            f.write("".join(line + "\r\n" for line in lines))
        with open(os.path.join(bbs, f"{name}.CFG"), "w", newline="") as f:
            f.write(f"{name}\\DOOR.SYS\r\nBENCH BBS\r\nSAM\r\nSYSOP\r\n")
        env = dict(os.environ, LORVO_COM1="stdio", LORVO_LOCAL="none", LORVO_LOG=os.path.join(bbs, f"{name}.LOG"))
        self.door = subprocess.Popen([doorbench.lorvo(build), f"{name}.CFG"], cwd=bbs, env=env,
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        os.set_blocking(self.door.stdout.fileno(), False)
        self.seen = b""
        self.mark = 0  # where in `seen` the next wait looks from

    def send(self, text):
        self.door.stdin.write(text)
        self.door.stdin.flush()

    def read(self):
        try:
            data = os.read(self.door.stdout.fileno(), 65536)
        except BlockingIOError:
            return
        self.seen += data

    def has(self, text):
        return self.seen.find(text, self.mark) >= 0

    def passed(self, text):
        self.mark = self.seen.find(text, self.mark) + len(text)

    def close(self):
        if self.door.poll() is None:
            self.door.kill()
        self.door.wait()


def wait_all(nodes, text, timeout):
    """Reads every node until each shows `text`; the moment each did."""
    seen_at = {}
    end = time.monotonic() + timeout
    while len(seen_at) < len(nodes):
        left = end - time.monotonic()
        if left <= 0:
            sys.exit(f"{len(nodes) - len(seen_at)} doors never showed {text!r}")
        waiting = [n for n in nodes if n not in seen_at]
        ready, _, _ = select.select([n.door.stdout for n in waiting], [], [], left)
        now = time.monotonic()
        for n in waiting:
            if n.door.stdout in ready:
                n.read()
            if n.has(text):
                seen_at[n] = now
                n.passed(text)
    return seen_at


def measure(build, count=50):
    with doorbench.scratch_bbs() as bbs:
        nodes = [Node(build, bbs, node) for node in range(1, count + 1)]
        try:
            wait_all(nodes, b"Press Enter To Start Playing", 60)
            for n in nodes:
                n.send(b"\r")
            wait_all(nodes, PROMPT, 60)
            quit_at = {}
            for n in nodes:
                quit_at[n] = time.monotonic()
                n.send(b"5\r")
            closed = wait_all(nodes, EXIT_PROMPT, 120)
            for n in nodes:
                n.send(b"\r")
            for n in nodes:
                n.door.wait(30)
        finally:
            for n in nodes:
                n.close()
    times = sorted(1000 * (closed[n] - quit_at[n]) for n in nodes)
    return {"median_ms": statistics.median(times), "slowest_ms": times[-1], "nodes": count}


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build-bench"
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 50
    m = measure(build, count)
    print(f"{m['nodes']} doors closing at once, quit to exit prompt: median {m['median_ms']:.1f} ms, "
          f"slowest {m['slowest_ms']:.1f} ms")


if __name__ == "__main__":
    main()
