#!/usr/bin/env python3
"""A fresh install from the Debian package, used as a sysop would use it.

Unpacks the .deb into a scratch root, sets up a door directory from the
installed sample files (and finds the boards' samples the README points to),
builds and checks three questions of the sysop's own,
plays one of them in a local visit (the door on the sysop's console in tmux, on
a clock ten times as fast), and resets the bulletin afterwards.

A package for another architecture (arm64, armhf) is used the same way, its
programs run under qemu-user with the libraries of that architecture (the
fast clock's too: libfaketime's multiarch form).

    packaging/test-deb.py build-deb/lorvo_1.4b-1_amd64.deb
    packaging/test-deb.py build-deb-arm64/lorvo_1.4b-1_arm64.deb
"""
import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

QUESTIONS = """\
# Three of the sysop's own.
Which colour is a ripe banana?
Blue
* Yellow
Purple
Black
= A ripe banana is yellow.

How many legs has a spider?
Six
Four
* Eight
Ten

Which ocean lies between Africa and Australia?
* The Indian Ocean
The Arctic Ocean
The Atlantic Ocean
The Southern Ocean
"""
# The right key of each question, by a word of its text.
KEYS = {"banana": "2", "spider": "3", "ocean lies": "1"}


def run(*args, **kw):
    print("+", " ".join(args), flush=True)
    return subprocess.run(args, check=True, text=True, capture_output=True, **kw).stdout


def fail(why):
    print("test-deb: " + why, file=sys.stderr)
    sys.exit(1)


class Programs:
    """How the package's programs start here: as they are, or under qemu-user
    when the package is for another architecture."""

    def __init__(self, deb):
        arch = run("dpkg-deb", "--field", deb, "Architecture").strip()
        self.emulator = []
        self.fast_clock_lib = None
        if arch != run("dpkg", "--print-architecture").strip():
            query = ["dpkg-architecture", "-a" + arch, "-q"]
            quiet = {"stderr": subprocess.DEVNULL}
            cpu = subprocess.check_output(query + ["DEB_HOST_GNU_CPU"], text=True, **quiet).strip()
            multiarch = subprocess.check_output(query + ["DEB_HOST_MULTIARCH"], text=True, **quiet).strip()
            self.emulator = ["qemu-" + cpu]
            self.fast_clock_lib = "/usr/lib/%s/faketime/libfaketime.so.1" % multiarch

    def words(self, program, *args):
        return self.emulator + [program] + list(args)

    def fast(self, program, *args):
        """A shell command that starts the program on a clock ten times as fast."""
        if not self.emulator:
            return "faketime -f '+0 x10' " + shlex.join([program] + list(args))
        # qemu's own loader would take LD_PRELOAD; QEMU_SET_ENV hands it to the program.
        return "FAKETIME='+0 x10' QEMU_SET_ENV=LD_PRELOAD=%s %s" % (
            self.fast_clock_lib, shlex.join(self.words(program, *args)))


class Console:
    """The door on the sysop's console: a tmux window of 80 by 25."""

    def __init__(self, socket, door_dir, command):
        self.tmux = ["tmux", "-S", socket]
        subprocess.run(self.tmux + ["new-session", "-d", "-x", "80", "-y", "25", "-c", door_dir,
                                    "sh", "-c", command], check=True)

    def screen(self):
        return subprocess.run(self.tmux + ["capture-pane", "-p"], text=True, capture_output=True).stdout

    def wait_for(self, text, seconds=60):
        deadline = time.time() + seconds
        while time.time() < deadline:
            shown = self.screen()
            if text in shown:
                return shown
            time.sleep(0.05)
        fail("the door never showed %r; the screen was:\n%s" % (text, self.screen()))

    def keys(self, *keys):
        subprocess.run(self.tmux + ["send-keys"] + list(keys), check=True)

    def close(self):
        subprocess.run(self.tmux + ["kill-server"], capture_output=True)


def main():
    deb = os.path.abspath(sys.argv[1])
    scratch = tempfile.mkdtemp(prefix="lorvo-deb-")
    console = None
    try:
        root = os.path.join(scratch, "root")
        run("dpkg-deb", "-x", deb, root)
        bin_dir = os.path.join(root, "usr", "bin")
        share = os.path.join(root, "usr", "share", "lorvo")
        programs = Programs(deb)

        def sysop(*args):
            return run(*programs.words(os.path.join(bin_dir, "lorvo-sysop"), *args))

        print(sysop("--version").strip())
        print(run(*programs.words(os.path.join(bin_dir, "lorvo"), "--version")).strip())
        examples = os.path.join(root, "usr", "share", "doc", "lorvo", "examples")
        for sample in ("synchronet/install-xtrn.ini", "enigma/menu.hjson", "inetd/inetd.conf",
                       "inetd/lorvo-inetd", "inetd/lorvo.socket", "inetd/lorvo@.service"):
            if not os.path.isfile(os.path.join(examples, sample)):
                fail("the package lacks the board sample " + sample)
        door_dir = os.path.join(scratch, "door")
        os.mkdir(door_dir)
        for name in ("DOORCONF.CFG", "DOOR.SYS"):
            shutil.copy(os.path.join(share, name), door_dir)
        source = os.path.join(scratch, "mine.txt")
        with open(source, "w") as f:
            f.write(QUESTIONS)
        questions = os.path.join(door_dir, "LORVO.DAT")
        print(sysop("build", "-o", questions, source).strip())
        print(sysop("--dir", door_dir, "check").strip())
        if "The right answer is 3) Eight" not in sysop("list", questions):
            fail("the listing lacks the answer line made for the spider")
        # The shipped packs: each sound, and a nightly pick from them all.
        packs = sorted(os.path.join(share, "packs", n) for n in os.listdir(os.path.join(share, "packs")))
        if len(packs) != 10:
            fail("the package holds %d packs, not ten" % len(packs))
        for pack in packs:
            sysop("check", pack)
        # Without names the tool looks where the package puts its packs.
        shown = subprocess.run(programs.words(os.path.join(bin_dir, "lorvo-sysop"), "packs"),
                               text=True, capture_output=True)
        if "/usr/share/lorvo/packs" not in shown.stdout + shown.stderr and "Lorvo Trivia: " not in shown.stdout:
            fail("lorvo-sysop packs looks for the shipped packs elsewhere:\n" + shown.stdout + shown.stderr)
        picked = os.path.join(scratch, "PICKED.DAT")
        print(sysop("build", "--pick", "199", "-o", picked, *packs).strip())
        sysop("check", picked)
        if not os.path.exists(picked + ".history"):
            fail("the pick kept no history beside the file it built")

        status = os.path.join(scratch, "status")
        door = os.path.join(bin_dir, "lorvo")
        console = Console(os.path.join(scratch, "tmux"), door_dir,
                          "LORVO_LOCAL=tty %s; echo $? > %s; sleep 30"
                          % (programs.fast(door, "DOORCONF.CFG"), status))
        console.wait_for("Press Enter To Start Playing")
        console.keys("Enter")
        shown = console.wait_for("To Return To")
        key = next((k for word, k in KEYS.items() if word in shown), None)
        if key is None:
            fail("the question on the screen is none of the three:\n" + shown)
        console.keys(key, "Enter")
        console.wait_for("To Return To")
        console.keys("5", "Enter")
        console.wait_for("Press Enter To Exit")
        console.keys("Enter")
        deadline = time.time() + 60
        while not os.path.exists(status) or not open(status).read().strip():
            if time.time() > deadline:
                fail("the door did not end:\n" + console.screen())
            time.sleep(0.05)
        if open(status).read().strip() != "0":
            fail("the door ended with status " + open(status).read())

        listed = sysop("--dir", door_dir, "bulletin")
        print(listed.rstrip())
        if "JANE DOE                     10" not in listed:
            fail("the bulletin lacks the caller's 10 points")
        print(sysop("--dir", door_dir, "bulletin", "--reset").strip())
        kept = [n for n in os.listdir(door_dir) if n.startswith("Lorvo.Win.")]
        if len(kept) != 1 or os.path.getsize(os.path.join(door_dir, "Lorvo.Win")) != 0:
            fail("the reset left " + repr(sorted(os.listdir(door_dir))))
        players = sysop("--dir", door_dir, "players")
        print(players.rstrip())
        if "JANE DOE" not in players or "       0" not in players:
            fail("the player's total did not start again from 0")
        print("test-deb: installed from the package, built, checked, played and reset")
    finally:
        if console:
            console.close()
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
