"""Helpers for the benchmarks: start the built door on a scratch copy of a
sample BBS, find it at a prompt, read its CPU time, wake-ups and memory from
/proc, and clean up every process and tmux server a measurement started."""

import contextlib
import os
import select
import shutil
import socket
import subprocess
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# A caller on COM1 at 38400 with plenty of time, for the line measurements.
DOOR_SYS = ["COM1:", "38400", "8", "1", "N", "Y", "N", "0", "0", "BENCH CALLER", "Springfield, IL",
            "217 555-0100", "217 555-0101", "SECRET", "100", "12", "11-29-2026", "3600", "60", "GR", "24", "N",
            "1", "1", "12-31-2099", "7", "Z", "0", "0", "1000"]


def build_dir(build):
    return build if os.path.isabs(build) else os.path.join(ROOT, build)


def lorvo(build):
    return os.path.join(build_dir(build), "lorvo")


@contextlib.contextmanager
def scratch_bbs(example="local", caller_on_com1=False):
    """A temporary BBS directory holding the sample's files and the questions;
    with `caller_on_com1`, a DOOR.SYS for a caller on COM1. Removed afterwards."""
    d = tempfile.mkdtemp(prefix="lorvo-bench-")
    try:
        src = os.path.join(ROOT, "examples", example)
        for name in os.listdir(src):
            shutil.copy(os.path.join(src, name), d)
        shutil.copy(os.path.join(ROOT, "data", "LORVO.DAT"), d)
        if caller_on_com1:
            with open(os.path.join(d, "DOOR.SYS"), "w", newline="") as f:
                f.write("".join(line + "\r\n" for line in DOOR_SYS))
            with open(os.path.join(d, "DOORCONF.CFG"), "w", newline="") as f:
                f.write("DOOR.SYS\r\nBENCH BBS\r\nSAM\r\nSYSOP\r\n")
        yield d
    finally:
        shutil.rmtree(d, ignore_errors=True)


@contextlib.contextmanager
def process(args, **kwargs):
    """A child process that is killed and reaped however the block ends."""
    p = subprocess.Popen(args, **kwargs)
    try:
        yield p
    finally:
        if p.poll() is None:
            p.kill()
        p.wait()


def free_port():
    """A loopback port nobody holds now; the door binds it a moment later."""
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def cpu_ns(pid):
    """CPU time the process has used, in nanoseconds (from schedstat)."""
    with open(f"/proc/{pid}/schedstat") as f:
        return int(f.read().split()[0])


def status_field(pid, name):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(name + ":"):
                return int(line.split()[1])
    return 0


def voluntary_switches(pid):
    """Times the process gave up the CPU of its own accord: its wake-ups."""
    return status_field(pid, "voluntary_ctxt_switches")


def peak_rss_kb(pid):
    return status_field(pid, "VmHWM")


def sample(pid, seconds, settle=0.5):
    """CPU share (percent of one core) and wake-ups per second over a window."""
    time.sleep(settle)
    c0, v0, t0 = cpu_ns(pid), voluntary_switches(pid), time.monotonic()
    time.sleep(seconds)
    c1, v1, t1 = cpu_ns(pid), voluntary_switches(pid), time.monotonic()
    wall = t1 - t0
    return 100.0 * (c1 - c0) / (wall * 1e9), (v1 - v0) / wall


def percentile(sorted_values, p):
    """The nearest-rank percentile of values already sorted."""
    rank = max(1, min(len(sorted_values), int(round(p / 100.0 * len(sorted_values)))))
    return sorted_values[rank - 1]


class TmuxDoor:
    """The door on the local console, in a detached tmux session on a tmux
    server of its own, so that nothing of the user's tmux is touched."""

    def __init__(self, binary, bbs_dir, env=None, args="DOORCONF.CFG"):
        self.socket = f"lorvo-bench-{os.getpid()}-{time.monotonic_ns() % 1000000}"
        extra = " ".join(f"{k}={v}" for k, v in (env or {}).items())
        cmd = f"cd {bbs_dir} && exec env LORVO_LOCAL=tty TERM=xterm-256color {extra} {binary} {args}"
        self._tmux("new-session", "-d", "-x", "80", "-y", "25", cmd, check=True)
        # The pane's command execs the door, so the pane's process is the door.
        self.pid = int(self._tmux("list-panes", "-F", "#{pane_pid}", check=True).split()[0])

    def _tmux(self, *args, check=False):
        env = {k: v for k, v in os.environ.items() if k != "TMUX"}
        return subprocess.run(["tmux", "-L", self.socket, *args], capture_output=True, text=True, check=check,
                              env=env).stdout

    def screen(self):
        return self._tmux("capture-pane", "-p")

    def wait_for(self, text, timeout=30):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if text in self.screen():
                return True
            time.sleep(0.1)
        return False

    def keys(self, *keys):
        self._tmux("send-keys", *keys)

    def close(self):
        self._tmux("kill-server")
        # tmux leaves its socket file behind.
        tmpdir = os.environ.get("TMUX_TMPDIR") or "/tmp"
        with contextlib.suppress(OSError):
            os.unlink(os.path.join(tmpdir, f"tmux-{os.getuid()}", self.socket))

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class TelnetCaller:
    """A telnet caller on loopback: connects (retrying while the server
    starts), agrees to the door's echo and go-ahead offers, and reads."""

    def __init__(self, port, timeout=10):
        end = time.monotonic() + timeout
        while True:
            try:
                self.sock = socket.create_connection(("127.0.0.1", port), timeout=1)
                break
            except OSError:
                if time.monotonic() > end:
                    raise
                time.sleep(0.01)
        self.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.seen = b""
        self.sock.sendall(b"\xff\xfd\x01\xff\xfd\x03")  # DO ECHO, DO SGA

    def read(self, timeout):
        r, _, _ = select.select([self.sock], [], [], timeout)
        if not r:
            return b""
        data = self.sock.recv(65536)
        if not data:
            raise EOFError("the door closed the line")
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

    def close(self):
        self.sock.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
