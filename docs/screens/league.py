#!/usr/bin/env python3
"""A picture of a league's standings page as a phone shows it, for the README.

Makes a small league of three boards in a scratch folder with the built
lorvo-sysop (the mailer's part played by moving each board's outbound files
into the other's inbound box), has each board's players play (their league
results written as the daily door writes them, played.dat), runs the tosses,
writes the coordinator's standings page and has headless Chromium take a
picture of it at a phone's width: OUT_DIR/9-league-standings.png.

    python3 docs/screens/league.py [BUILD_DIR [OUT_DIR]]
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
LEAGUE = "QUIZNET"
PLAYERS = {
    "HUB": [("HANNA LOWE", 182, 9), ("OTTO KRANZ", 96, 5)],
    "AAA": [("ALAN ALPHA", 151, 8), ("RENÉE DUVAL", 120, 6), ("MAX POWER", 40, 2)],
    "BBB": [("BETTY BETA", 198, 10), ("ZED <b>BOLD</b>", 77, 4)],
}


def sysop(build, board, *args):
    out = subprocess.run([os.path.join(build, "lorvo-sysop"), "--dir", board, *args], capture_output=True,
                         text=True, env=dict(os.environ, LORVO_LOG=os.path.join(board, "sysop.log")))
    if out.returncode != 0:
        sys.exit("lorvo-sysop %s: %s%s" % (" ".join(args), out.stdout, out.stderr))
    return out.stdout


def played(folder, day, name, score, right, when):
    # 128-byte records: LVR1, day (days from 1970), score, right, seconds, finished, time, name.
    raw = name.encode("cp437")[:25]
    record = b"LVR1" + struct.pack("<iIIIB3xqB", day, score, right, 80, 1, when, len(raw)) + raw
    with open(os.path.join(folder, "played.dat"), "ab") as f:
        f.write(record.ljust(128, b"\0"))


def mail(root, boards):
    for a in boards:
        for b in boards:
            box = os.path.join(root, "box-%s-%s" % (a, b))
            if os.path.isdir(box):
                for name in os.listdir(box):
                    if not name.startswith("."):
                        shutil.move(os.path.join(box, name), os.path.join(root, "box-%s-%s-in" % (a, b), name))


def chromium():
    for name in ("chromium", "chromium-browser"):
        path = shutil.which(name)
        if path:
            return path
    sys.exit("chromium is not installed (make deps installs it)")


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    out_dir = sys.argv[2] if len(sys.argv) > 2 else HERE
    root = tempfile.mkdtemp(prefix="lorvo-league-")
    try:
        boards = {tag: os.path.join(root, tag) for tag in PLAYERS}
        for tag, board in boards.items():
            os.makedirs(board)
            shutil.copy(os.path.join(SOURCE, "data", "LORVO.DAT"), board)
            args = ["league", "init", LEAGUE, "--tag", tag, "--board", tag + " BBS"]
            sysop(build, board, *(args + (["--coordinator"] if tag == "HUB" else [])))
        for tag in ("AAA", "BBB"):
            for a, b in (("HUB", tag), (tag, "HUB")):
                os.makedirs(os.path.join(root, "box-%s-%s" % (a, b)))
                os.makedirs(os.path.join(root, "box-%s-%s-in" % (a, b)))
            sysop(build, boards["HUB"], "league", "peer", LEAGUE, tag, "--outbox",
                  os.path.join(root, "box-HUB-" + tag), "--inbox", os.path.join(root, "box-%s-HUB-in" % tag))
            key = open(os.path.join(boards["HUB"], "league", LEAGUE, "public.key")).read().strip()
            sysop(build, boards[tag], "league", "join", LEAGUE, "HUB", "--coordinator-key", key, "--outbox",
                  os.path.join(root, "box-%s-HUB" % tag), "--inbox", os.path.join(root, "box-HUB-%s-in" % tag))
        mail(root, PLAYERS)
        sysop(build, boards["HUB"], "league", "toss", LEAGUE)
        for tag in ("AAA", "BBB"):
            key = open(os.path.join(boards[tag], "league", LEAGUE, "public.key")).read().strip()
            sysop(build, boards["HUB"], "league", "admit", LEAGUE, tag, "--key", key)
        mail(root, PLAYERS)
        now = int(time.time())
        today = now // 86400
        for tag, players in PLAYERS.items():
            sysop(build, boards[tag], "league", "toss", LEAGUE)
            for name, score, right in players:
                played(os.path.join(boards[tag], "league", LEAGUE), today, name, score, right, now)
        for _ in range(2):
            for tag in ("AAA", "BBB"):
                sysop(build, boards[tag], "league", "toss", LEAGUE)
            mail(root, PLAYERS)
            sysop(build, boards["HUB"], "league", "toss", LEAGUE)
            mail(root, PLAYERS)
        page = os.path.join(root, "standings.html")
        sysop(build, boards["HUB"], "league", "standings", LEAGUE, "--html", "-o", page)
        profile = os.path.join(root, "profile")
        shot = os.path.join(out_dir, "9-league-standings.png")
        os.makedirs(out_dir, exist_ok=True)
        args = [chromium(), "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--user-data-dir=" + profile, "--hide-scrollbars", "--window-size=390,1100",
                "--screenshot=" + shot, "file://" + page]
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            args.insert(1, "--no-sandbox")  # Chromium will not start as root without it
        subprocess.run(args, check=True, capture_output=True)
        print("wrote " + shot)
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
