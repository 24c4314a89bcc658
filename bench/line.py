#!/usr/bin/env python3
"""The caller's line, measured on the built door with a telnet caller connected
through LORVO_COM1=listen: on loopback:
  - CPU share of the door and its wake-ups (voluntary context switches) per
    second while the caller sits at a prompt;
  - key-to-echo latency: a key sent at the prompt until its echo arrives.

usage: bench/line.py BUILD_DIR [SECONDS] [KEYS]"""

import os
import select
import socket
import statistics
import subprocess
import sys
import time

import doorbench

DOOR_SYS = ["COM1:", "38400", "8", "1", "N", "Y", "N", "0", "0", "BENCH CALLER", "Springfield, IL",
            "217 555-0100", "217 555-0101", "SECRET", "100", "12", "11-29-2026", "3600", "60", "GR", "24", "N",
            "1", "1", "12-31-2099", "7", "Z", "0", "0", "1000"]


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


class TelnetCaller:
    def __init__(self, port):
        end = time.monotonic() + 10
        while True:
            try:
                self.sock = socket.create_connection(("127.0.0.1", port), timeout=1)
                break
            except OSError:
                if time.monotonic() > end:
                    raise
                time.sleep(0.05)
        self.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.seen = b""
        self.sock.sendall(b"\xff\xfd\x01\xff\xfd\x03")  # DO ECHO, DO SGA

    def read(self, timeout):
        r, _, _ = select.select([self.sock], [], [], timeout)
        if not r:
            return b""
        data = self.sock.recv(65536)
        if not data:
            raise EOFError
        self.seen += data
        return data

    def wait_for(self, text, timeout=60):
        end = time.monotonic() + timeout
        while text not in self.seen:
            left = end - time.monotonic()
            if left <= 0:
                return False
            self.read(left)
        return True


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 10
    keys = int(sys.argv[3]) if len(sys.argv) > 3 else 200
    binary = build if build.startswith("/") else f"{doorbench.ROOT}/{build}"
    binary += "/lorvo"

    bbs = doorbench.scratch_bbs()
    with open(os.path.join(bbs, "DOOR.SYS"), "w", newline="") as f:
        f.write("".join(line + "\r\n" for line in DOOR_SYS))
    with open(os.path.join(bbs, "DOORCONF.CFG"), "w", newline="") as f:
        f.write("DOOR.SYS\r\nBENCH BBS\r\nSAM\r\nSYSOP\r\n")
    port = free_port()
    env = dict(os.environ, LORVO_COM1=f"listen:127.0.0.1:{port}", LORVO_LOCAL="none")
    door = subprocess.Popen([binary, "DOORCONF.CFG"], cwd=bbs, env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        caller = TelnetCaller(port)
        if not caller.wait_for(b"Press Enter To Start Playing"):
            sys.exit("the door never reached its prompt")
        time.sleep(0.5)
        cpu, wakes = doorbench.sample(door.pid, seconds)

        latencies = []
        for _ in range(keys):
            time.sleep(0.02)  # the door is asleep again in poll()
            caller.seen = b""
            start = time.perf_counter()
            caller.sock.sendall(b"x")
            while b"x" not in caller.seen:
                caller.read(2)
            latencies.append((time.perf_counter() - start) * 1000)
        latencies.sort()
        p99 = latencies[min(len(latencies) - 1, int(round(0.99 * len(latencies))) - 1)]
    finally:
        door.kill()
        door.wait()

    print(f"telnet caller at a prompt, {seconds:.0f} s: {cpu:.3f} % of a core, {wakes:.2f} wake-ups/s")
    print(f"key-to-echo over loopback telnet, {keys} keys: median {statistics.median(latencies):.3f} ms, "
          f"99th percentile {p99:.3f} ms, worst {latencies[-1]:.3f} ms")


if __name__ == "__main__":
    main()
