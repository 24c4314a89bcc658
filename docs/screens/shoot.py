#!/usr/bin/env python3
"""Pictures of a visit as a caller sees it, for the README.

Plays a scripted visit with the built door (the caller on a pipe, ANSI colour,
the door on a clock ten times as fast), keeps the screens the caller received
at the title, the instructions, a question, a right and a wrong answer, the
bulletin and the closing (and, in a visit of its own, a two-choice question
of the shipped science pack; and, on a board whose daily challenge a dozen
callers played on 2026-11-29 and 30, a daily question with its count and
the day's and the month's boards), and has ansilove draw each as a DOS
terminal shows it, into docs/screens/*.png.

    python3 docs/screens/shoot.py [BUILD_DIR [OUT_DIR]]
"""
import os
import re
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
FAKETIME = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"

CONFIG = ["DOOR.SYS", "LORVO SAMPLE BBS", "SAM", "SYSOP"]
DOOR_SYS = ["COM1:", "38400", "8", "1", "N", "Y", "N", "0", "0", "JANE DOE", "Springfield, IL",
            "217 555-0100", "217 555-0101", "SECRET", "100", "12", "11-29-2026", "3600", "60", "GR",
            "24", "N", "1", "1", "12-31-2099", "7", "Z", "0", "0", "1000"]
# Players already on the bulletin, so that its screen shows a ranking.
PLAYERS = [("BOB JOHNSON", 340), ("MARY ANN PIKE", 520), ("THE WIZARD", 180), ("LUCKY LUKE", 90)]


def crlf(lines):
    return "".join(line + "\r\n" for line in lines).encode("cp437")


def bulletin_record(name, score, date="11-29-2026"):
    return name.ljust(25)[:25].encode("cp437") + struct.pack("<d", score) + date.encode()


class Terminal:
    """An 80 by 25 ANSI terminal as a caller's: cells of a byte and its colours."""

    def __init__(self):
        self.clear()
        self.fg, self.bg, self.bold, self.blink = 7, 0, False, False
        self.cleared = []  # each screen as it stood before it was cleared: (text, ansi)
        self.saved = (0, 0)

    def clear(self):
        self.cells = [[(32, 7, 0)] * 80 for _ in range(25)]
        self.row = self.col = 0

    def feed(self, data):
        i = 0
        while i < len(data):
            b = data[i]
            if b == 0x1B:
                m = re.match(rb"\x1b\[([0-9;]*)([A-Za-z])", data[i:])
                if m:
                    self.escape(m.group(1), m.group(2))
                    i += m.end()
                    continue
            elif b == 13:
                self.col = 0
            elif b == 10:
                self.newline()
            elif b == 8:
                self.col = max(0, self.col - 1)
            elif b == 7:
                pass
            else:
                if self.col >= 80:
                    self.col = 0
                    self.newline()
                fg = self.fg + (8 if self.bold else 0)
                self.cells[self.row][self.col] = (b, fg, self.bg + (8 if self.blink else 0))
                self.col += 1
            i += 1

    def newline(self):
        self.row += 1
        if self.row == 25:
            self.cells = self.cells[1:] + [[(32, 7, 0)] * 80]
            self.row = 24

    def escape(self, params, final):
        if final == b"J":
            self.cleared.append((self.text(), self.ansi()))
            self.clear()
        elif final in (b"H", b"f"):
            numbers = [int(p or 1) for p in params.split(b";")] if params else [1]
            self.row = min(max(numbers[0], 1), 25) - 1
            self.col = min(max(numbers[1] if len(numbers) > 1 else 1, 1), 80) - 1
        elif final in (b"A", b"B", b"C", b"D"):
            n = max(int(params or 1), 1)
            if final == b"A":
                self.row = max(self.row - n, 0)
            elif final == b"B":
                self.row = min(self.row + n, 24)
            elif final == b"C":
                self.col = min(self.col + n, 79)
            else:
                self.col = max(self.col - n, 0)
        elif final == b"s":
            self.saved = (self.row, self.col)
        elif final == b"u":
            self.row, self.col = self.saved
        elif final == b"m":
            for p in (params.split(b";") if params else [b"0"]):
                n = int(p or 0)
                if n == 0:
                    self.fg, self.bg, self.bold, self.blink = 7, 0, False, False
                elif n == 1:
                    self.bold = True
                elif n == 5:
                    self.blink = True
                elif 30 <= n <= 37:
                    self.fg = n - 30
                elif 40 <= n <= 47:
                    self.bg = n - 40

    def text(self):
        return "\n".join(bytes(c[0] for c in row).decode("cp437") for row in self.cells)

    def ansi(self):
        """The screen as an ANSI file: each row's colours and bytes, CR LF between rows."""
        out = bytearray(b"\x1b[0m")
        for row in self.cells:
            last = len(row)
            while last > 0 and row[last - 1][0] == 32 and row[last - 1][2] == 0:
                last -= 1
            colours = None
            for byte, fg, bg in row[:last]:
                if (fg, bg) != colours:
                    codes = ["0", "1" if fg >= 8 else "", "5" if bg >= 8 else "", str(30 + fg % 8), str(40 + bg % 8)]
                    out += b"\x1b[" + ";".join(c for c in codes if c).encode() + b"m"
                    colours = (fg, bg)
                out.append(byte)
            out += b"\x1b[0m\r\n"
        return bytes(out)


class Visit:
    def __init__(self, door, directory, settings=None, args=(), clock="+0"):
        env = dict(os.environ, LORVO_COM1="stdio", LORVO_LOCAL="none", **(settings or {}))
        if os.path.exists(FAKETIME):
            env.update(LD_PRELOAD=FAKETIME, FAKETIME=clock + " x10")
        self.proc = subprocess.Popen([door, *args, "DOORCONF.CFG"], cwd=directory, env=env,
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.terminal = Terminal()
        self.seen = b""

    def read(self, timeout):
        ready, _, _ = select.select([self.proc.stdout], [], [], timeout)
        if not ready:
            return False
        data = os.read(self.proc.stdout.fileno(), 65536)
        if not data:
            return False
        self.terminal.feed(data)
        self.seen += data
        return True

    def wait_for(self, text, seconds=60, settle=True):
        """Reads until the screen shows `text`, and with `settle` what comes
        with it; the screen then."""
        deadline = time.time() + seconds
        while text not in self.terminal.text():
            if time.time() > deadline or (not self.read(0.5) and self.proc.poll() is not None):
                sys.exit("shoot: the door never showed %r; the screen was:\n%s" % (text, self.terminal.text()))
        while settle and self.read(0.2):  # the rest of what goes with it
            pass
        return self.terminal.text()

    def send(self, keys):
        self.proc.stdin.write(keys.encode())
        self.proc.stdin.flush()


def right_key(questions, screen):
    number = int(re.search(r"This Is Question Number +(\d+)", screen).group(1))
    lines = questions.decode("cp437").split("\r\n")
    return lines[(number - 1) * 6 + 5]


def two_choice_question(build, work):
    """A two-choice question of the shipped science pack, built into a question
    file of its own by lorvo-sysop, as the caller sees it."""
    blocks = open(os.path.join(SOURCE, "data", "packs", "science.txt"), encoding="utf-8").read().split("\n\n")
    block = next(b for b in blocks if b.startswith("Light travels faster than sound."))
    with open(os.path.join(work, "pack.txt"), "w", encoding="utf-8") as f:
        f.write(block + "\n")
    subprocess.run([os.path.join(build, "lorvo-sysop"), "build", "-o", os.path.join(work, "LORVO.DAT"),
                    os.path.join(work, "pack.txt")], check=True, stdout=subprocess.DEVNULL)
    visit = Visit(os.path.join(build, "lorvo"), work)
    visit.wait_for("Press Enter To")
    visit.send("\r")
    visit.wait_for("To Return To")
    shot = visit.terminal.ansi()
    visit.send("5\r")
    visit.wait_for("Press Enter To Exit")
    visit.send("\r")
    visit.proc.wait(30)
    return shot


def own_words_visit(build, work, files, settings, steps, shoot_at):
    """A visit in a folder of its own holding `files` of the sample of a
    sysop's own screens and words (examples/own-words) and the shipped
    questions; the caller answers each of `steps` (text, keys) as it comes,
    and the screen is taken as it stands at the text `shoot_at`."""
    folder = os.path.join(work, "own-words-%d" % len(os.listdir(work)))
    os.makedirs(folder)
    for name in files:
        shutil.copy(os.path.join(SOURCE, "examples", "own-words", name), folder)
    for name in ("DOORCONF.CFG", "DOOR.SYS"):
        shutil.copy(os.path.join(work, name), folder)
    shutil.copy(os.path.join(SOURCE, "data", "LORVO.DAT"), folder)
    visit = Visit(os.path.join(build, "lorvo"), folder, settings)
    for text, keys in steps:
        visit.wait_for(text)
        visit.send(keys)
    visit.wait_for(shoot_at)
    shot = visit.terminal.ansi()
    visit.proc.kill()
    visit.proc.wait(30)
    return shot


# The daily challenge's board: who played on which day, and how many of the
# day's ten questions each got right (the caller of the pictures, JANE DOE,
# gets one right on the 30th and stands below the top ten).
DAILY_PLAYERS = [("BOB JOHNSON", {29: 6, 30: 9}), ("MARY ANN PIKE", {30: 8}), ("THE WIZARD", {29: 9, 30: 7}),
                 ("LUCKY LUKE", {30: 7}), ("NIGHT OWL", {29: 4, 30: 6}), ("SUE STORM", {30: 5}),
                 ("RED BARON", {29: 7, 30: 5}), ("CAPTAIN ZAP", {30: 4}), ("GRAY GHOST", {29: 8, 30: 3}),
                 ("DAISY DUKE", {30: 3}), ("OLD TIMER", {29: 2, 30: 2})]
DAILY_ARGS = ["--daily", "--daily-zone", "UTC"]


def daily_keys(build, board, day):
    """The keys of the day's set, in the order the door asks it, as lorvo-sysop lists it."""
    out = subprocess.run([os.path.join(build, "lorvo-sysop"), "--dir", board, "daily", "set", "--day", day],
                         check=True, capture_output=True, text=True).stdout
    return re.findall(r"\((\d)\)$", out, re.M)


def daily_visit(build, board, name, day):
    """A visit of the daily challenge for `name` on 2026-11-`day`, on a node folder of his own."""
    node = os.path.join(board, "node-" + name.replace(" ", "-"))
    os.makedirs(node, exist_ok=True)
    with open(os.path.join(node, "DOOR.SYS"), "wb") as f:
        f.write(crlf(DOOR_SYS[:9] + [name] + DOOR_SYS[10:]))
    return Visit(os.path.join(build, "lorvo"), board, args=DAILY_ARGS + ["--drop-file", os.path.join(node, "DOOR.SYS")],
                 clock="@2026-11-%02d 20:00:00" % day)


def play_daily(visit, keys, rights, shots=None):
    """Plays the day's set: the first `rights` answers right. `shots`, when
    given, gets the screen of each moment worth a picture."""
    def shoot(moment, visit):
        if shots is not None:
            shots["daily-" + moment] = visit.terminal.ansi()

    screen = visit.wait_for("Press Enter To")
    if "Press Enter To Go On!" in screen:  # the rules, the first time
        visit.send("\r")
    visit.wait_for("Press Enter To Start Today's Challenge!")
    visit.send("\r")
    for n, key in enumerate(keys):
        # The count goes on being drawn while he thinks: nothing to settle.
        visit.wait_for("Your Choice: ", settle=False)
        if n == 0 and shots is not None:
            visit.wait_for("[17]", settle=False)  # three seconds into the count
            shoot("question", visit)
        visit.send((key if n < rights else "4" if key != "4" else "3") + "\r")
        visit.wait_for("Press Enter ")
        visit.send("\r")
    visit.wait_for("Press Enter To See More!")
    shoot("today", visit)
    visit.send("\r")
    visit.wait_for("THIS MONTH'S TOP 10")
    shoot("month", visit)
    visit.send("\r")
    visit.wait_for("Press Enter To Exit Lorvo Trivia!")
    visit.send("\r")
    visit.proc.wait(30)


def daily_shots(build, work):
    """The daily question with its count, and the day's and the month's boards, as JANE DOE sees them."""
    board = os.path.join(work, "daily")
    os.makedirs(board)
    shutil.copy(os.path.join(work, "DOORCONF.CFG"), board)
    shutil.copy(os.path.join(SOURCE, "data", "LORVO.DAT"), board)
    keys = {day: daily_keys(build, board, "2026-11-%02d" % day) for day in (29, 30)}
    for day in (29, 30):
        # The day's players at once, each on a node of his own.
        failures = []

        def play(name, rights):
            try:
                play_daily(daily_visit(build, board, name, day), keys[day], rights)
            except SystemExit as failure:
                failures.append("%s: %s" % (name, failure))

        games = [threading.Thread(target=play, args=(name, days[day])) for name, days in DAILY_PLAYERS if day in days]
        for game in games:
            game.start()
        for game in games:
            game.join()
        if failures:
            sys.exit("\n".join(failures))
    shots = {}
    play_daily(daily_visit(build, board, "JANE DOE", 30), keys[30], 1, shots)
    return shots


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(SOURCE, "build"))
    out = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else HERE)
    questions = open(os.path.join(SOURCE, "data", "LORVO.DAT"), "rb").read()
    work = tempfile.mkdtemp(prefix="lorvo-screens-")
    try:
        for name, data in (("DOORCONF.CFG", crlf(CONFIG)), ("DOOR.SYS", crlf(DOOR_SYS)), ("LORVO.DAT", questions),
                           ("Lorvo.Win", b"".join(bulletin_record(n, s) for n, s in PLAYERS))):
            with open(os.path.join(work, name), "wb") as f:
                f.write(data)
        visit = Visit(os.path.join(build, "lorvo"), work)
        shots = {}
        visit.wait_for("Sends A Lorvo Howdy")
        shots["title"] = visit.terminal.ansi()
        visit.wait_for("Press Enter To Start Playing")
        shots["instructions"] = visit.terminal.ansi()
        visit.send("\r")
        screen = visit.wait_for("To Return To")
        shots["question"] = visit.terminal.ansi()
        key = right_key(questions, screen)
        visit.send(key + "\r")
        screen = visit.wait_for("To Return To")
        # The WIN! banner is cleared at once: the screen as it stood before that.
        shots["right"] = next(ansi for text, ansi in reversed(visit.terminal.cleared) if "\u2514\u2500\u2500" in text)
        visit.send(("2" if right_key(questions, screen) == "1" else "1") + "\r")
        visit.wait_for("Press Enter To Continue")
        shots["wrong"] = visit.terminal.ansi()
        visit.send("\r")
        visit.wait_for("To Return To")
        visit.send("5\r")
        visit.wait_for("Press Enter To Exit")
        shots["bulletin"] = visit.terminal.ansi()
        visit.send("\r")
        visit.wait_for("RETURNING TO LORVO SAMPLE BBS")
        shots["closing"] = visit.terminal.ansi()
        visit.proc.wait(30)
        shots["two-choice"] = two_choice_question(build, work)
        # The sysop's own title (ANSI art with a SAUCE record and @NAME@), a
        # caller with a screen reader at a question, and the sysop's German words.
        shots["own-title"] = own_words_visit(build, work, ["TITLE.ANS"], {}, [], "Welcome, JANE DOE!")
        shots["screen-reader"] = own_words_visit(build, work, ["TITLE.ASC"], {"LORVO_SCREEN_READER": "1"},
                                                 [("Press Enter To Start Playing", "\r")], "To Return To")
        shots["own-words"] = own_words_visit(build, work, ["TITLE.ANS", "LORVO.LNG"], {},
                                             [("Lorvo Trivia zu spielen!", "\r")], "Deine Wahl")
        shots.update(daily_shots(build, work))
        os.makedirs(out, exist_ok=True)
        # Picture 9 is the league's page, which league.py makes.
        numbers = [n for n in range(1, len(shots) + 2) if n != 9]
        for n, (name, ansi) in zip(numbers, shots.items()):
            art = os.path.join(work, name + ".ans")
            with open(art, "wb") as f:
                f.write(ansi)
            png = os.path.join(out, "%d-%s.png" % (n, name))
            subprocess.run(["ansilove", "-q", "-c", "80", "-o", png, art], check=True)
            print(png)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
