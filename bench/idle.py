#!/usr/bin/env python3
"""What a waiting door costs: CPU share and wake-ups per second of the built
door sitting at a prompt on the local console, beside a process blocked in
read() and a busy-wait loop, measured in the same run.

usage: bench/idle.py BUILD_DIR [SECONDS]"""

import subprocess
import sys

import doorbench


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 10
    binary = f"{doorbench.ROOT}/{build}/lorvo" if not build.startswith("/") else f"{build}/lorvo"
    bbs = doorbench.scratch_bbs()
    door = doorbench.TmuxDoor(binary, bbs)
    try:
        if not door.wait_for("Press Enter", 40):
            sys.exit("the door never reached its prompt:\n" + door.screen())
        cpu, wakes = doorbench.sample(door.door_pid(), seconds)
    finally:
        door.close()

    blocked = subprocess.Popen(["cat"], stdin=subprocess.PIPE, stdout=subprocess.DEVNULL)
    busy = subprocess.Popen(["sh", "-c", "while :; do :; done"])
    try:
        b_cpu, b_wakes = doorbench.sample(blocked.pid, seconds)
        s_cpu, s_wakes = doorbench.sample(busy.pid, seconds)
    finally:
        blocked.kill()
        busy.kill()

    print(f"{'process':<34} {'CPU % of a core':>16} {'wake-ups/s':>11}")
    print(f"{'lorvo at a prompt (local)':<34} {cpu:16.3f} {wakes:11.2f}")
    print(f"{'cat blocked in read()':<34} {b_cpu:16.3f} {b_wakes:11.2f}")
    print(f"{'busy-wait loop':<34} {s_cpu:16.3f} {s_wakes:11.2f}")


if __name__ == "__main__":
    main()
