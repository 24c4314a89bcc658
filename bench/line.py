#!/usr/bin/env python3
"""The caller's line, measured on the built door with a telnet caller connected
through LORVO_COM1=listen: on loopback:
  - CPU share of the door and its wake-ups (voluntary context switches) per
    second while the caller sits at a prompt;
  - key-to-echo latency: a key sent at the prompt until its echo arrives,
    beside the same through socat echoing on loopback (`socat ... PIPE`),
    one key to each in turn;
  - the door's peak memory (VmHWM) once it has shown a question.

The door wakes once a minute at a prompt, so the waiting window is two
minutes by default.

usage: bench/line.py BUILD_DIR [SECONDS] [KEYS]"""

import contextlib
import os
import statistics
import subprocess
import sys
import time

import doorbench


def echo_time(caller, key=b"x"):
    """Milliseconds from a key sent until its echo arrives."""
    time.sleep(0.02)  # the other side is asleep again in poll()
    caller.seen = b""
    start = time.perf_counter()
    caller.sock.sendall(key)
    while key not in caller.seen:
        caller.read(2)
    return (time.perf_counter() - start) * 1000


@contextlib.contextmanager
def socat_echo():
    """A caller on socat's own echo (`socat TCP-LISTEN:... PIPE`) on loopback."""
    port = doorbench.free_port()
    with doorbench.process(["socat", f"TCP-LISTEN:{port},bind=127.0.0.1,reuseaddr", "PIPE"],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL):
        with doorbench.TelnetCaller(port) as caller:
            caller.read(0.2)  # socat echoes the DO requests back
            yield caller


def measure(build, seconds=120, keys=200):
    out = {}
    with doorbench.scratch_bbs(caller_on_com1=True) as bbs:
        port = doorbench.free_port()
        env = dict(os.environ, LORVO_COM1=f"listen:127.0.0.1:{port}", LORVO_LOCAL="none")
        with doorbench.process([doorbench.lorvo(build), "DOORCONF.CFG"], cwd=bbs, env=env,
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL) as door:
            with doorbench.TelnetCaller(port) as caller:
                if not caller.wait_for(b"Press Enter To Start Playing"):
                    sys.exit("the door never reached its prompt")
                time.sleep(0.5)
                out["telnet"] = doorbench.sample(door.pid, seconds)
                # Door and reference in turn, so that whatever else the host
                # does at the time falls on both alike.
                with socat_echo() as echo:
                    pairs = [(echo_time(caller), echo_time(echo)) for _ in range(keys)]
                out["latency"] = sorted(d for d, _ in pairs)
                out["echo_latency"] = sorted(e for _, e in pairs)
                # On to the first question: the question file is now in memory.
                caller.seen = b""
                caller.sock.sendall(b"\r\n")
                if not caller.wait_for(b"Press The Number Of Your Choice"):
                    sys.exit("the door never showed a question")
                out["rss_kb"] = doorbench.peak_rss_kb(door.pid)
    return out


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build-bench"
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 120
    keys = int(sys.argv[3]) if len(sys.argv) > 3 else 200
    m = measure(build, seconds, keys)
    cpu, wakes = m["telnet"]
    print(f"telnet caller at a prompt, {seconds:.0f} s: {cpu:.3f} % of a core, {wakes:.3f} wake-ups/s")
    for label, key in (("lorvo", "latency"), ("socat echo", "echo_latency")):
        lat = m[key]
        print(f"key-to-echo over loopback telnet, {label}, {keys} keys: median {statistics.median(lat):.3f} ms, "
              f"99th percentile {doorbench.percentile(lat, 99):.3f} ms, worst {lat[-1]:.3f} ms")
    print(f"peak memory (VmHWM) after the first question: {m['rss_kb']} kB")


if __name__ == "__main__":
    main()
