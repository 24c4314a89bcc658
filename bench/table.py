#!/usr/bin/env python3
"""Runs every benchmark against a Release build and prints one table: each
row a figure, the door's value beside its reference measured in the same run,
the target where there is one, and the command that measures the row alone.
Progress goes to stderr; the table (Markdown) to stdout.

usage: bench/table.py BUILD_DIR"""

import datetime
import json
import os
import platform
import statistics
import subprocess
import sys

import closings
import doorbench
import idle
import line
import lock_wait
import startup
import sysop_tool


def progress(text):
    print(f"bench: {text}", file=sys.stderr, flush=True)


def google_benchmark(build, name, repetitions=1):
    """The results of a Google Benchmark program by benchmark name without its
    options (BM_ShowTextRaw, BM_SearchNextQuestion/200): the run itself, or
    with repetitions the median of them."""
    program = os.path.join(doorbench.build_dir(build), "bench", name)
    args = [program, "--benchmark_format=json"]
    if repetitions > 1:
        args += [f"--benchmark_repetitions={repetitions}", "--benchmark_report_aggregates_only=true"]
    out = subprocess.run(args, capture_output=True, text=True, check=True)
    results = {}
    for b in json.loads(out.stdout)["benchmarks"]:
        if repetitions > 1 and b.get("aggregate_name") != "median":
            continue
        key = "/".join(part for part in b["run_name"].split("/") if not part.startswith(("min_time", "real_time")))
        results[key] = b
    return results


def cpu_model():
    try:
        with open("/proc/cpuinfo") as f:
            for text in f:
                if text.startswith("model name"):
                    return text.split(":", 1)[1].strip()
    except OSError:
        pass
    return platform.processor() or "unknown CPU"


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build-bench"
    rel = os.path.relpath(doorbench.build_dir(build), doorbench.ROOT)

    progress("a door waiting on the local console (120 s), cat blocked in read(), a busy loop (10 s each)")
    i = idle.measure(build, 10, 120)
    progress("a door waiting with a telnet caller (120 s), key-to-echo latency (200 keys each)")
    ln = line.measure(build, 120, 200)
    progress("a door waiting for a lock another node holds (10 s)")
    lw = lock_wait.measure(build, 10)
    progress("fifty doors closing at once")
    cl = closings.measure(build, 50)
    progress("start-up to the first byte (30 runs each)")
    st = startup.measure(build, 30)
    progress("output throughput into a socket")
    # The emulated path's CPU time per byte varies from one repetition to the
    # next by up to two times, for the same work (the driver runs per byte
    # stay the same): the median of five.
    tp = google_benchmark(build, "line_throughput", repetitions=5)
    progress("question search (200, 10,000 and 1,000,000 questions)")
    qs = google_benchmark(build, "question_search")

    def idle_cell(m):
        return f"{m[0]:.3f} % of a core, {m[1]:.3f} wake-ups/s"

    # The figure before the door slept until its next moment, when it woke
    # at every whole second (measured with this table's commands then).
    before = "before: 0.009 % of a core, 1.00 wake-ups/s"
    references = (f"{before}; cat blocked in read(): {idle_cell(i['blocked'])}; "
                  f"busy-wait loop: {idle_cell(i['busy'])}")
    rows = [
        ("Waiting at a prompt, local console (tmux, 120 s)", idle_cell(i["local"]), references,
         "< 0.05 %, <= 0.05/s (one a minute)", f"python3 bench/idle.py {rel}"),
        ("Waiting at a prompt, telnet caller (listen:, 120 s)", idle_cell(ln["telnet"]), f"{before}; as above",
         "< 0.05 %, <= 0.05/s (one a minute)", f"python3 bench/line.py {rel}"),
        ("Waiting for a lock another node never lets go of (the wait ends after 30 s); SIGTERM in it to the end",
         f"{idle_cell(lw['waiting'])}; {lw['sigterm_ms']:.1f} ms", "the door at a prompt: above", "",
         f"python3 bench/lock_wait.py {rel}"),
        ("Fifty doors of one board closing at once, five callers to a name: the caller's quit to the exit "
         "prompt (median; slowest)", f"{cl['median_ms']:.1f} ms; {cl['slowest_ms']:.1f} ms",
         "before the wait in the kernel (a nap of one or two ticks between tries), this machine: "
         "median 959 ms; slowest 1,646 ms",
         "median < 50 ms", f"python3 bench/closings.py {rel}"),
        ("Start-up to the first byte, caller on stdio pipes (median of 30 starts)",
         f"{st['door_ms']:.2f} ms", f"cat of the same {st['bytes']} bytes on a pipe: {st['cat_ms']:.2f} ms", "",
         f"python3 bench/startup.py {rel}"),
    ]

    def mb(b):
        return b["bytes_per_second"] / 1e6

    raw, telnet, cat = tp["BM_ShowTextRaw"], tp["BM_ShowTextTelnet"], tp["BM_CatIntoASocket"]
    rows.append(("Output throughput, ShowText through the driver and the 16550 into a Unix socket "
                 "(raw; telnet; median of 5 runs)", f"{mb(raw):.1f} MB/s; {mb(telnet):.1f} MB/s "
                 f"({raw['core_pct_at_115200']:.2f} % of a core at 115,200 bit/s)",
                 f"cat of a 64 MB file into the same socket: {mb(cat):,.0f} MB/s", "",
                 f"{rel}/bench/line_throughput"))

    lat, ref = ln["latency"], ln["echo_latency"]
    rows.append(("Key-to-echo over loopback telnet, 200 keys (median; 99th percentile)",
                 f"{statistics.median(lat):.3f} ms; {doorbench.percentile(lat, 99):.3f} ms",
                 f"socat echoing on loopback: {statistics.median(ref):.3f} ms; "
                 f"{doorbench.percentile(ref, 99):.3f} ms", "", f"python3 bench/line.py {rel}"))

    for n in (200, 10000, 1000000):
        def ns(name, per="real_time"):
            b = qs[f"{name}/{n}"]
            return b["real_time"] if per == "real_time" else 1e9 / b["items_per_second"]
        opened = qs[f"BM_OpenQuestionFile/{n}"]["real_time"]
        rows.append((f"Question search, {n:,} questions (the next question; per question read in a whole "
                     f"pass; reading the file once)",
                     f"{ns('BM_SearchNextQuestion'):.1f} ns; {ns('BM_SearchMissingQuestion', 'item'):.2f} ns; "
                     f"{opened:.2f} ms",
                     f"std::find over {n:,} numbers: {ns('BM_FindInAnArrayOfNumbers', 'item'):.2f} ns per number",
                     "", f"{rel}/bench/question_search --benchmark_filter=/{n}$"))

    progress("the winners bulletin in a visit (100, 10,000 and 100,000 players)")
    bv = google_benchmark(build, "bulletin_visit")
    for n in (100, 10000, 100000):
        after = bv[f"BM_BulletinVisit/{n}"]
        before = bv.get(f"BM_BulletinVisitBefore/{n}") or bv.get(f"BM_BulletinVisitBefore/{n}/iterations:1")
        if before is None or before.get("error_occurred"):
            reference = "the listing before (every record, exchange passes): not run, quadratic; " \
                        "LORVO_BENCH_SLOW=1 runs it"
        else:
            reference = f"the listing before (every record, exchange passes): {before['real_time']:,.2f} ms"
        rows.append((f"Winners bulletin in a returning visit, {n:,} players (both showings: store, rank, "
                     f"list to a caller on a socket)", f"{after['real_time']:.2f} ms", reference, "",
                     f"{rel}/bench/bulletin_visit --benchmark_filter=/{n}/"))

    progress("the sysop's tool at 1,000,000 questions (check, build --pick 199, build, import)")
    rows += sysop_tool.rows(build, rel)

    progress("the daily challenge's results file (10 and 100,000 players)")
    dm = google_benchmark(build, "daily_month")
    small, large = dm["BM_DailyGame/10"], dm["BM_DailyGame/100000"]
    rows.append(("Daily challenge, one caller's game in the month's file (start, ten scores, the end, "
                 "the boards, last month's), 10 players; 100,000 players",
                 f"{small['real_time']:.0f} us; {large['real_time']:.0f} us (files of {small['file_kB']:,.0f} kB; "
                 f"{large['file_kB'] / 1024:,.1f} MB)",
                 "flat: the same records whatever the players", "", f"{rel}/bench/daily_month"))
    growth = next(b for k, b in dm.items() if k.startswith("BM_DailyGrowth/65536"))
    rows.append(("Daily challenge, the start that doubles the players' table (the 65,537th player's: "
                 "131,072 records to 262,144)", f"{growth['real_time']:.0f} ms",
                 "once a month, when more than half of the table would be taken", "",
                 f"{rel}/bench/daily_month --benchmark_filter=Growth"))

    minimal = f"; minimal C++ program: {i['minimal_rss_kb']:,} kB" if "minimal_rss_kb" in i else ""
    rows.append(("Peak memory of one door, VmHWM (telnet caller after the first question; local console "
                 "at a prompt)", f"{ln['rss_kb']:,} kB; {i['local_rss_kb']:,} kB",
                 f"cat: {i['cat_rss_kb']:,} kB{minimal}", "",
                 f"python3 bench/line.py {rel}; python3 bench/idle.py {rel}"))

    print(f"Measured {datetime.date.today().isoformat()} on {cpu_model()}, {os.cpu_count()} CPUs, "
          f"{platform.system()} {platform.release()}.")
    print()
    print("| Figure | Lorvo | Reference, same run | Target | Command |")
    print("| --- | --- | --- | --- | --- |")
    for figure, value, reference, target, command in rows:
        print(f"| {figure} | {value} | {reference} | {target or '-'} | `{command}` |")


if __name__ == "__main__":
    main()
