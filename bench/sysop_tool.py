#!/usr/bin/env python3
"""The sysop's tool at a million questions: check (of a question file and of
a pack), build --pick 199, build without --pick (which refuses a pool over
199) and import, each timed beside `wc -l` on the same file (the floor: one
read of it) with its peak memory (/usr/bin/time's maximum resident set) and the bytes it
wrote. The pools come from bench/make_pool.py, in a scratch folder.

    python3 bench/sysop_tool.py BUILD_DIR [COUNT]

LORVO_BENCH_BEFORE=PATH runs another lorvo-sysop (an older build) on the
same files for the check and the pick, and prints its figures beside;
LORVO_BENCH_TABLE=1 prints the rows of bench/table.py's table instead."""

import os
import shutil
import subprocess
import sys
import tempfile
import time

import doorbench

HERE = os.path.dirname(os.path.abspath(__file__))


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


def floor(path, tries=3):
    """wc -l on the file: the best of a few runs, the file in the page cache."""
    return min(run(["wc", "-l", path])["s"] for _ in range(tries))


def measure(build, count=1_000_000):
    tool = os.path.join(doorbench.build_dir(build), "lorvo-sysop")
    before = os.environ.get("LORVO_BENCH_BEFORE")
    d = tempfile.mkdtemp(prefix="lorvo-bench-pool-")
    try:
        paths = {}
        for form in ("dat", "pack", "source", "json"):
            paths[form] = os.path.join(d, "pool." + form)
            subprocess.run([sys.executable, os.path.join(HERE, "make_pool.py"), form, str(count), paths[form]],
                           check=True)
        out = os.path.join(d, "LORVO.DAT")
        commands = {
            "check a question file": ([tool, "check", paths["dat"]], "dat", None),
            "check a pack": ([tool, "check", paths["pack"]], "pack", None),
            "build --pick 199": ([tool, "build", "--pick", "199", "--seed", "1", "-o", out, paths["pack"]], "pack", out),
            "build --pick 199, late in a cycle": ([tool, "build", "--pick", "199", "--seed", "1", "-o", out + ".late",
                                                   paths["pack"]], "pack", out + ".late"),
            "build, no --pick (refused)": ([tool, "build", "-o", out + ".all", paths["pack"]], "pack", out + ".all"),
            "import": ([tool, "import", "-o", os.path.join(d, "imported.txt"), paths["json"]], "json",
                       os.path.join(d, "imported.txt")),
        }
        # A history of picks nearly as large as the pool, as on the last nights of a cycle.
        with open(out + ".late.history", "w") as f:
            f.write("lorvo-sysop pick history 1\n")
            f.writelines("%016x\n" % (n * 0x9E3779B97F4A7C15 % 2**64) for n in range(1, count - 1000))
        results = {}
        parser = os.path.join(doorbench.build_dir(build), "bench", "json_sax_floor")
        json_floor = run([parser, paths["json"]])["s"] if os.path.exists(parser) else None
        for name, (args, form, written) in commands.items():
            r = run(args, written)
            r["floor"] = floor(paths[form])
            r["file_mb"] = os.path.getsize(paths[form]) / 1e6
            if before and name in ("check a question file", "build --pick 199", "build, no --pick (refused)"):
                # The older tool reads sources of today: four choices, no @ lines.
                old_form = "source" if form == "pack" else form
                old_args = [before] + args[1:-1] + [paths[old_form]]
                r["before"] = run(old_args, written)
            results[name] = r
        results["import"]["parser"] = json_floor
        return results
    finally:
        shutil.rmtree(d, ignore_errors=True)


# Before: the tool read whole files into memory (measured with this script
# and LORVO_BENCH_BEFORE set to a build of that tool, on the same machine).
BEFORE = {"check a question file": "2.79 s, 785 MB, 116.68 MB of lines written",
          "build --pick 199": "5.25 s, 1,151 MB", "build, no --pick (refused)": "4.18 s, 1,151 MB"}


def rows(build, rel, count=1_000_000):
    """The rows of bench/table.py's table: figure, value, floor, ratio, target, command."""
    out = []
    for name, r in measure(build, count).items():
        reference = f"wc -l on the same {r['file_mb']:.0f} MB file: {r['floor']:.3f} s"
        if r.get("parser"):
            reference += f"; the JSON parser alone: {r['parser']:.2f} s"
        if name in BEFORE:
            reference += f"; before: {BEFORE[name]}"
        out.append((f"lorvo-sysop {name}, {count:,} questions (time; peak memory; written)",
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
                f"wc -l {r['floor']:.3f} s, {r['s'] / r['floor']:.1f}x")
        if r.get("parser"):
            line += f"; the JSON parser alone: {r['parser']:.2f} s"
        if "before" in r:
            b = r["before"]
            line += f"; before: {b['s']:.2f} s, {b['kb'] / 1024:.1f} MB peak, {b['bytes'] / 1e6:.2f} MB written"
        print(line)


if __name__ == "__main__":
    main()
