#!/usr/bin/env python3
"""The sysop's tool at a million questions: check (of a question file and of
a pack), build --pick 199 (with no history, and late in a cycle, with a
history nearly as large as the pool), build without --pick (which refuses a
pool over 199) and import, each timed beside `wc -l` on the same file (the
floor: one read of it) with its peak memory (/usr/bin/time's maximum resident
set) and the bytes it wrote; the import also beside the JSON parser alone on
the same file. Each time is the best of a few runs, as the floor's is, every
run on the same files (a pick's output and history put back first). The
pools come from bench/make_pool.py, in a scratch folder.

    python3 bench/sysop_tool.py BUILD_DIR [COUNT]

LORVO_BENCH_BEFORE=PATH runs another lorvo-sysop (an older build) on the
same command lines and files, and prints its figures beside;
LORVO_BENCH_TABLE=1 prints the rows of bench/table.py's table instead."""

import os
import shutil
import subprocess
import sys
import tempfile
import time

import doorbench

HERE = os.path.dirname(os.path.abspath(__file__))
TRIES = 3


def run(args, output=None):
    """Runs a command under /usr/bin/time (the peak resident memory of the
    command itself, not of this script that forks it); its seconds, peak in
    kB, exit status and the bytes it wrote (its output and `output`)."""
    with tempfile.TemporaryFile() as out, tempfile.NamedTemporaryFile("r") as timed:
        start = time.perf_counter()
        status = subprocess.run(["/usr/bin/time", "-q", "-f", "%M", "-o", timed.name] + args, stdout=out,
                                stderr=out).returncode
        seconds = time.perf_counter() - start
        out.seek(0, os.SEEK_END)
        written = out.tell() + (os.path.getsize(output) if output and os.path.exists(output) else 0)
        kb = int(timed.read().split()[-1])
    return {"s": seconds, "kb": kb, "status": status, "bytes": written}


def best(args, output=None, prepare=None, tries=TRIES):
    """The fastest of a few runs, each on the files as `prepare` puts them."""
    runs = []
    for _ in range(tries):
        if prepare:
            prepare()
        runs.append(run(args, output))
    return min(runs, key=lambda r: r["s"])


def floor(path):
    """wc -l on the file: the best of a few runs, the file in the page cache."""
    return best(["wc", "-l", path])["s"]


def write_history(path, count):
    """A history of picks nearly as large as the pool, as on the last nights
    of a cycle: made-up hashes, in order as the tool writes its histories."""
    hashes = sorted(n * 0x9E3779B97F4A7C15 % 2**64 for n in range(1, count - 1000))
    with open(path, "w") as f:
        f.write("lorvo-sysop pick history 1\n")
        f.writelines("%016x\n" % h for h in hashes)


def measure(build, count=1_000_000):
    tool = os.path.join(doorbench.build_dir(build), "lorvo-sysop")
    before = os.environ.get("LORVO_BENCH_BEFORE")
    d = tempfile.mkdtemp(prefix="lorvo-bench-pool-")
    try:
        paths = {}
        for form in ("dat", "pack", "json"):
            paths[form] = os.path.join(d, "pool." + form)
            subprocess.run([sys.executable, os.path.join(HERE, "make_pool.py"), form, str(count), paths[form]],
                           check=True)
        out = os.path.join(d, "LORVO.DAT")
        late_history = os.path.join(d, "late.history")
        write_history(late_history, count)

        def fresh(*names):
            """Removes the files a run writes, so that each run starts from none."""
            def prepare():
                for name in names:
                    if os.path.exists(name):
                        os.remove(name)
            return prepare

        def late():
            fresh(out + ".late")()
            shutil.copy(late_history, out + ".late.history")

        imported = os.path.join(d, "imported.txt")
        # name: the words after the tool, the file it reads, what it writes, how each run starts.
        commands = {
            "check a question file": (["check", paths["dat"]], "dat", None, None),
            "check a pack": (["check", paths["pack"]], "pack", None, None),
            "build --pick 199": (["build", "--pick", "199", "--seed", "1", "-o", out, paths["pack"]], "pack", out,
                                 fresh(out, out + ".history")),
            "build --pick 199, late in a cycle": (["build", "--pick", "199", "--seed", "1", "-o", out + ".late",
                                                   paths["pack"]], "pack", out + ".late", late),
            "build, no --pick (refused)": (["build", "-o", out + ".all", paths["pack"]], "pack", out + ".all", None),
            "import": (["import", "-o", imported, paths["json"]], "json", imported, fresh(imported)),
        }
        results = {}
        for name, (words, form, written, prepare) in commands.items():
            r = best([tool] + words, written, prepare)
            r["floor"] = floor(paths[form])
            r["file_mb"] = os.path.getsize(paths[form]) / 1e6
            if before:
                r["before"] = best([before] + words, written, prepare)
            results[name] = r
        parser = os.path.join(doorbench.build_dir(build), "bench", "json_sax_floor")
        if os.path.exists(parser):
            results["import"]["parser"] = best([parser, paths["json"]])["s"]
        return results
    finally:
        shutil.rmtree(d, ignore_errors=True)


# Before: the tool as it was before its reading was made faster (bounded
# memory already), measured with this script and LORVO_BENCH_BEFORE set to a
# build of it, in the run of the figures of the README's table. The
# first tool, which read every file whole, took 2.79 s and 785 MB for the
# check of the question file and 5.25 s and 1,151 MB for the pick.
BEFORE = {
    "check a question file": "0.76 s (15.3x wc -l), 7.6 MB peak",
    "check a pack": "0.76 s (19.2x wc -l), 45.3 MB peak",
    "build --pick 199": "0.65 s (15.6x wc -l), 7.1 MB peak",
    "build --pick 199, late in a cycle": "1.08 s (28.5x wc -l), 45.6 MB peak",
    "import": "7.17 s (127.9x wc -l), 41.7 MB peak",
}


def floor_text(r):
    """The floors a command's time is set beside: wc -l, and for the import the parser alone."""
    text = f"wc -l on the same {r['file_mb']:.0f} MB file: {r['floor']:.3f} s"
    if r.get("parser"):
        text += (f"; the JSON parser alone: {r['parser']:.2f} s ({r['parser'] / r['floor']:.1f}x wc -l; the import "
                 f"{r['s'] / r['parser']:.1f}x the parser)")
    return text


def before_text(r):
    b = r["before"]
    return f"{b['s']:.2f} s ({b['s'] / r['floor']:.1f}x wc -l), {b['kb'] / 1024:.1f} MB peak, {b['bytes'] / 1e6:.2f} MB written"


def rows(build, rel, count=1_000_000):
    """The rows of bench/table.py's table: figure, value, floor, ratio, target, command."""
    out = []
    for name, r in measure(build, count).items():
        reference = floor_text(r)
        if "before" in r:
            reference += f"; before (LORVO_BENCH_BEFORE, same run): {before_text(r)}"
        elif name in BEFORE and count == 1_000_000:  # measured at a million
            reference += f"; before: {BEFORE[name]}"
        out.append((f"lorvo-sysop {name}, {count:,} questions (time, best of {TRIES}; peak memory; written)",
                    f"{r['s']:.2f} s; {r['kb'] / 1024:.1f} MB; {r['bytes'] / 1e6:.2f} MB", reference,
                    f"{r['s'] / r['floor']:.1f}x", "< 64 MB, <= 10x wc -l", f"python3 bench/sysop_tool.py {rel}"))
    return out


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build-bench"
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 1_000_000
    if os.environ.get("LORVO_BENCH_TABLE"):
        # The rows alone, as bench/table.py prints them.
        for figure, value, reference, versus, target, command in rows(build, build, count):
            print(f"| {figure} | {value} | {reference} | {versus} | {target} | `{command}` |")
        return
    for name, r in measure(build, count).items():
        line = (f"{name}: {r['s']:.2f} s, {r['kb'] / 1024:.1f} MB peak, {r['bytes'] / 1e6:.2f} MB written; "
                f"{r['s'] / r['floor']:.1f}x wc -l; {floor_text(r)}")
        if "before" in r:
            line += f"; before: {before_text(r)}"
        print(line)


if __name__ == "__main__":
    main()
