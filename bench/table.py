#!/usr/bin/env python3
"""Runs every benchmark against a Release build and prints one table: each
row a figure, the door's value beside its floor or reference measured in the
same run, their ratio, the target where there is one, and the command that
measures the row alone. Progress goes to stderr; the table (Markdown) to stdout.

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


def google_benchmark(build, name, repetitions=1, only=None):
    """The results of a Google Benchmark program by benchmark name without its
    options (BM_ShowTextRaw, BM_SearchNextQuestion/200): the run itself, or
    with repetitions the median of them; `only` is a filter of benchmarks."""
    program = os.path.join(doorbench.build_dir(build), "bench", name)
    args = [program, "--benchmark_format=json"]
    if only:
        args.append(f"--benchmark_filter={only}")
    if repetitions > 1:
        args += [f"--benchmark_repetitions={repetitions}", "--benchmark_report_aggregates_only=true"]
    out = subprocess.run(args, capture_output=True, text=True, check=True)
    results = {}
    for b in json.loads(out.stdout)["benchmarks"]:
        if repetitions > 1 and b.get("aggregate_name") != "median":
            continue
        key = "/".join(part for part in b["run_name"].split("/") if not part.startswith(("min_time", "real_time", "iterations")))
        results[key] = b
    return results


def ratio(value, floor):
    """The door's figure over its floor's, as "27.5x"; "-" for a floor of nil."""
    return f"{value / floor:,.1f}x" if floor else "-"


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
    progress("output throughput into sockets and a pty, beside cat (5 runs each)")
    # The emulated path's CPU time per byte varies from one repetition to the
    # next, for the same work: the median of five.
    tp = google_benchmark(build, "line_throughput", repetitions=5, only="ShowText(Raw|Telnet|Pty)/|CatInto")
    progress("streaming to a 115,200 bit/s reader on a pty, beside cat (8 s each)")
    tp.update(google_benchmark(build, "line_throughput", only="Paced"))
    progress("a player's files among 100 and 1,000,000 player files (making the folder takes a minute or two)")
    pf = google_benchmark(build, "player_folder", repetitions=3)
    progress("question search (200, 10,000 and 1,000,000 questions)")
    qs = google_benchmark(build, "question_search")

    def idle_cell(m):
        return f"{m[0]:.3f} % of a core, {m[1]:.3f} wake-ups/s"

    # The figure before the door slept until its next moment, when it woke
    # at every whole second (measured with this table's commands then).
    before = "before: 0.009 % of a core, 1.00 wake-ups/s"
    references = (f"{before}; cat blocked in read(): {idle_cell(i['blocked'])}; "
                  f"busy-wait loop: {idle_cell(i['busy'])}")
    # Each row: figure, the door's value, the floor or reference, their ratio
    # (the door's over the floor's, "-" where the floor is nil), target, command.
    rows = [
        ("Waiting at a prompt, local console (tmux, 120 s)", idle_cell(i["local"]), references,
         ratio(i["local"][0], i["blocked"][0]), "< 0.05 %, <= 0.05/s (one a minute)",
         f"python3 bench/idle.py {rel}"),
        ("Waiting at a prompt, telnet caller (listen:, 120 s)", idle_cell(ln["telnet"]), f"{before}; as above",
         ratio(ln["telnet"][0], i["blocked"][0]), "< 0.05 %, <= 0.05/s (one a minute)",
         f"python3 bench/line.py {rel}"),
        ("Waiting for a lock another node never lets go of (the wait ends after 30 s); SIGTERM in it to the end",
         f"{idle_cell(lw['waiting'])}; {lw['sigterm_ms']:.1f} ms", "the door at a prompt: above", "-", "",
         f"python3 bench/lock_wait.py {rel}"),
        ("Fifty doors of one board closing at once, five callers to a name: the caller's quit to the exit "
         "prompt (median; slowest)", f"{cl['median_ms']:.1f} ms; {cl['slowest_ms']:.1f} ms",
         "before the wait in the kernel (a nap of one or two ticks between tries), this machine: "
         "median 959 ms; slowest 1,646 ms", "-",
         "median < 50 ms", f"python3 bench/closings.py {rel}"),
        ("Start-up to the first byte, caller on stdio pipes (median of 30 starts)",
         f"{st['door_ms']:.2f} ms", f"cat of the same {st['bytes']} bytes on a pipe: {st['cat_ms']:.2f} ms",
         ratio(st["door_ms"], st["cat_ms"]), "", f"python3 bench/startup.py {rel}"),
    ]

    def ms_per_mb(b):
        return 1000 * b["cpu_s_per_MB"]

    def split(b, places):
        return f"user {1000 * b['user_s_per_MB']:.{places}f}, system {1000 * b['sys_s_per_MB']:.{places}f}"

    for label, door, cat, target in (("a Unix socket, raw", "BM_ShowTextRaw", "BM_CatIntoASocket", ""),
                                     ("a Unix socket, telnet", "BM_ShowTextTelnet", "BM_CatIntoASocket", ""),
                                     ("a pty, raw", "BM_ShowTextPty", "BM_CatIntoAPty", "<= 10x")):
        d, c = tp[door], tp[cat]
        rows.append((f"Output, ShowText through the driver and the 16550 into {label}: CPU per MB the reader got "
                     f"(median of 5 runs; user and system apart)",
                     f"{ms_per_mb(d):.1f} ms/MB ({split(d, 1)}; {d['bytes_per_second'] / 1e6:.1f} MB/s)",
                     f"cat of a 64 MB file of the same lines: {ms_per_mb(c):.2f} ms/MB "
                     f"({split(c, 2)}; {c['bytes_per_second'] / 1e6:,.0f} MB/s)", ratio(ms_per_mb(d), ms_per_mb(c)),
                     target,
                     f"{rel}/bench/line_throughput --benchmark_filter='{door}|{cat}'"))
    paced, cat_paced = tp["BM_ShowTextPacedPty"], tp["BM_CatPacedPty"]
    rows.append(("Streaming to a reader at 115,200 bit/s on a pty, 5 s once the buffers are full (CPU; wake-ups)",
                 f"{paced['core_pct']:.4f} % of a core; {paced['wake_ups_per_s']:.2f}/s",
                 f"cat of the same lines: {cat_paced['core_pct']:.4f} % of a core; "
                 f"{cat_paced['wake_ups_per_s']:.2f}/s", ratio(paced["core_pct"], cat_paced["core_pct"]), "<= 5x",
                 f"{rel}/bench/line_throughput --benchmark_filter=Paced"))

    lat, ref = ln["latency"], ln["echo_latency"]
    rows.append(("Key-to-echo over loopback telnet, 200 keys (median; 99th percentile)",
                 f"{statistics.median(lat):.3f} ms; {doorbench.percentile(lat, 99):.3f} ms",
                 f"socat echoing on loopback: {statistics.median(ref):.3f} ms; "
                 f"{doorbench.percentile(ref, 99):.3f} ms", ratio(statistics.median(lat), statistics.median(ref)),
                 "", f"python3 bench/line.py {rel}"))

    for n in (200, 10000, 1000000):
        def ns(name, per="real_time"):
            b = qs[f"{name}/{n}"]
            return b["real_time"] if per == "real_time" else 1e9 / b["items_per_second"]
        opened = qs[f"BM_OpenQuestionFile/{n}"]["real_time"]
        per_question, per_number = ns('BM_SearchMissingQuestion', 'item'), ns('BM_FindInAnArrayOfNumbers', 'item')
        rows.append((f"Question search, {n:,} questions (the next question; per question read in a whole "
                     f"pass; reading the file once)",
                     f"{ns('BM_SearchNextQuestion'):.1f} ns; {per_question:.2f} ns; {opened:.2f} ms",
                     f"std::find over {n:,} numbers: {per_number:.2f} ns per number", ratio(per_question, per_number),
                     "", f"{rel}/bench/question_search --benchmark_filter=/{n}$"))

    progress("the winners bulletin in a visit (100, 10,000 and 100,000 players)")
    bv = google_benchmark(build, "bulletin_visit")
    for n in (100, 10000, 100000):
        after = bv[f"BM_BulletinVisit/{n}"]
        before = bv.get(f"BM_BulletinVisitBefore/{n}")
        if before is None or before.get("error_occurred"):
            reference = "the listing before (every record, exchange passes): not run, quadratic; " \
                        "LORVO_BENCH_SLOW=1 runs it"
            versus = "-"
        else:
            reference = f"the listing before (every record, exchange passes): {before['real_time']:,.2f} ms"
            versus = ratio(after["real_time"], before["real_time"])
        rows.append((f"Winners bulletin in a returning visit, {n:,} players (both showings: store, rank, "
                     f"list to a caller on a socket)", f"{after['real_time']:.2f} ms", reference, versus, "",
                     f"{rel}/bench/bulletin_visit --benchmark_filter=/{n}/"))

    # Each as the door runs now (/1: the files made beside the player files
    # in the folder's folder of their own) and as before (/0: none, so they
    # go beside the player files and the start-up reads the whole folder).
    for label, name, target in (("A new player: his file chosen and made", "BM_NewPlayer", "<= 2x"),
                                ("A returning player: his file chosen and his total added", "BM_ReturningPlayer",
                                 "<= 2x"),
                                ("The start-up's sweep of what interrupted doors left in the folder",
                                 "BM_StartUpSweep", ""),
                                ("A new player's whole visit's file work, the start-up's sweep included",
                                 "BM_NewPlayerVisit", "<= 2x"),
                                ("A returning player's whole visit's file work, the start-up's sweep included",
                                 "BM_ReturningPlayerVisit", "<= 2x")):
        big, mid, small = pf[f"{name}/1000000/1"], pf[f"{name}/10000/1"], pf[f"{name}/100/1"]
        old_big, old_small = pf[f"{name}/1000000/0"], pf[f"{name}/100/0"]
        rows.append((f"{label}, among 1,000,000 player files (CPU time; memory it added; median of 3)",
                     f"{big['cpu_time']:,.0f} us; {big['memory_added_kB']:,.0f} kB",
                     f"the same among 100: {small['cpu_time']:,.0f} us; {small['memory_added_kB']:,.0f} kB; "
                     f"among 10,000: {mid['cpu_time']:,.0f} us; "
                     f"before (no folder of their own), among 1,000,000: {old_big['cpu_time']:,.0f} us "
                     f"({ratio(old_big['cpu_time'], old_small['cpu_time'])} the same among 100)",
                     ratio(big["cpu_time"], small["cpu_time"]), target,
                     f"{rel}/bench/player_folder --benchmark_filter={name}/"))

    progress("the sysop's tool at 1,000,000 questions (check, build --pick 199, build, import)")
    rows += sysop_tool.rows(build, rel)

    progress("the daily challenge's results file (10 and 100,000 players)")
    dm = google_benchmark(build, "daily_month")
    small, large = dm["BM_DailyGame/10"], dm["BM_DailyGame/100000"]
    rows.append(("Daily challenge, one caller's game in the month's file (start, ten scores, the end, "
                 "the boards, last month's), 10 players; 100,000 players (the month's file then)",
                 f"{small['real_time']:.0f} us; {large['real_time']:.0f} us ({small['file_kB']:,.0f} kB; "
                 f"{large['file_kB'] / 1024:,.1f} MB)", "the same among 10 players",
                 ratio(large["real_time"], small["real_time"]), "flat", f"{rel}/bench/daily_month"))
    growth = next(b for k, b in dm.items() if k.startswith("BM_DailyGrowth/65536"))
    rows.append(("Daily challenge, the start that doubles the players' table (the 65,537th player's: "
                 "131,072 records to 262,144)", f"{growth['real_time']:.0f} ms",
                 "once a month, when more than half of the table would be taken", "-", "",
                 f"{rel}/bench/daily_month --benchmark_filter=Growth"))

    minimal = f"; minimal C++ program: {i['minimal_rss_kb']:,} kB" if "minimal_rss_kb" in i else ""
    floor_kb = i.get("minimal_rss_kb", i["cat_rss_kb"])
    rows.append(("Peak memory of one door, VmHWM (telnet caller after the first question; local console "
                 "at a prompt)", f"{ln['rss_kb']:,} kB; {i['local_rss_kb']:,} kB",
                 f"cat: {i['cat_rss_kb']:,} kB{minimal}", ratio(ln["rss_kb"], floor_kb), "",
                 f"python3 bench/line.py {rel}; python3 bench/idle.py {rel}"))

    print(f"Measured {datetime.date.today().isoformat()} on {cpu_model()}, {os.cpu_count()} CPUs, "
          f"{platform.system()} {platform.release()}.")
    print()
    print("| Figure | Lorvo | Floor or reference, same run | Ratio | Target | Command |")
    print("| --- | --- | --- | --- | --- | --- |")
    for figure, value, reference, versus, target, command in rows:
        print(f"| {figure} | {value} | {reference} | {versus} | {target or '-'} | `{command}` |")


if __name__ == "__main__":
    main()
