"""Helpers for the benchmarks: start the built door on a scratch copy of a
sample BBS, find it at a prompt, and read its CPU time and wake-ups from /proc."""

import os
import shutil
import subprocess
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def scratch_bbs(example="local"):
    """A temporary BBS directory holding the sample's files and the questions."""
    d = tempfile.mkdtemp(prefix="lorvo-bench-")
    src = os.path.join(ROOT, "examples", example)
    for name in os.listdir(src):
        shutil.copy(os.path.join(src, name), d)
    shutil.copy(os.path.join(ROOT, "data", "LORVO.DAT"), d)
    return d


def cpu_ns(pid):
    """CPU time the process has used, in nanoseconds (from schedstat)."""
    with open(f"/proc/{pid}/schedstat") as f:
        return int(f.read().split()[0])


def voluntary_switches(pid):
    """Times the process gave up the CPU of its own accord: its wake-ups."""
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("voluntary_ctxt_switches:"):
                return int(line.split()[1])
    return 0


def peak_rss_kb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def sample(pid, seconds, settle=0.5):
    """CPU share (percent of one core) and wake-ups per second over a window."""
    time.sleep(settle)
    c0, v0, t0 = cpu_ns(pid), voluntary_switches(pid), time.monotonic()
    time.sleep(seconds)
    c1, v1, t1 = cpu_ns(pid), voluntary_switches(pid), time.monotonic()
    wall = t1 - t0
    return 100.0 * (c1 - c0) / (wall * 1e9), (v1 - v0) / wall


class TmuxDoor:
    """The door on the local console, in a detached tmux session."""

    def __init__(self, binary, bbs_dir, env=None, args="DOORCONF.CFG"):
        self.session = f"lorvo-bench-{os.getpid()}-{int(time.time()*1000) % 100000}"
        extra = " ".join(f"{k}={v}" for k, v in (env or {}).items())
        cmd = f"cd {bbs_dir} && env LORVO_LOCAL=tty {extra} {binary} {args}"
        subprocess.run(["tmux", "new-session", "-d", "-s", self.session, "-x", "80", "-y", "25", cmd],
                       check=True)
        self.pid = int(subprocess.run(["tmux", "list-panes", "-t", self.session, "-F", "#{pane_pid}"],
                                      capture_output=True, text=True, check=True).stdout.split()[0])

    def door_pid(self):
        """The lorvo process itself (the pane runs a shell that runs it)."""
        out = subprocess.run(["pgrep", "-P", str(self.pid)], capture_output=True, text=True).stdout.split()
        return int(out[0]) if out else self.pid

    def screen(self):
        return subprocess.run(["tmux", "capture-pane", "-p", "-t", self.session],
                              capture_output=True, text=True).stdout

    def wait_for(self, text, timeout=30):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if text in self.screen():
                return True
            time.sleep(0.1)
        return False

    def keys(self, *keys):
        subprocess.run(["tmux", "send-keys", "-t", self.session, *keys], check=True)

    def close(self):
        subprocess.run(["tmux", "kill-session", "-t", self.session], capture_output=True)
