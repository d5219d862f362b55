#!/usr/bin/env python3
"""Measures tessivar on a large anthology against reference programs and prints the table.

usage: report.py TESSIVAR ANTHOLOGY [--runs N]

Rows: start-up against iconv decoding the same file (and with -l, loose search); the cost of one query that finds nothing
(a run with 41 queries less a run with 1, over 40) against a whole ripgrep run on a UTF-8 copy;
peak resident memory against the size of the decoded text; and how each figure grows on the
anthology taken twice over. Commands run in turn, ours and the reference, and each figure is
the median of the runs. A query's growth is set beside memchr's over the same two files, as
find_bench (built beside TESSIVAR by bench/run.sh) measures it, when that is there.
"""
import json
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

QUERY = "电脑手机"  # found in no anthology of classical poems


def run(command, cwd=None, stdin=None):
    """Wall seconds and peak resident kilobytes of one run of `command`."""
    with open(stdin or os.devnull, "rb") as source:
        start = time.perf_counter()
        child = subprocess.Popen(command, cwd=cwd, stdin=source, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
        _, status, usage = os.wait4(child.pid, 0)
        wall = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) not in (0, 1):  # rg says 1 when nothing matches
        sys.exit(f"{command[0]} failed")
    return wall, usage.ru_maxrss


def medians(commands, runs):
    """Runs the commands in turn, `runs` times after one warm-up; the median of each figure."""
    walls = [[] for _ in commands]
    peaks = [[] for _ in commands]
    for r in range(runs + 1):
        for k, (command, cwd, stdin) in enumerate(commands):
            wall, peak = run(command, cwd, stdin)
            if r:
                walls[k].append(wall)
                peaks[k].append(peak)
    return [statistics.median(w) for w in walls], [statistics.median(p) for p in peaks]


def setup(anthology, folder):
    """A folder with the anthology as Tessivar.txt, a UTF-8 copy, and the query inputs."""
    os.makedirs(folder)
    shutil.copy(anthology, os.path.join(folder, "Tessivar.txt"))
    utf8 = os.path.join(folder, "text.utf8")
    with open(utf8, "wb") as out:
        subprocess.run(["iconv", "-f", "GBK", "-t", "UTF-8", anthology], stdout=out, check=True)
    for n in (1, 41):
        with open(os.path.join(folder, f"queries{n}"), "w", encoding="utf-8") as f:
            f.write((QUERY + "\n") * n)
    return dict(folder=folder, anthology=anthology, utf8=utf8)


def measure(binary, cases, runs):
    """The figures for each case, every command of every case run in turn in each round, so
    that a drift in the machine's speed touches all of them alike."""
    commands = []
    for c in cases:
        folder = c["folder"]
        commands += [([binary], folder, None),
                     (["iconv", "-f", "GBK", "-t", "UTF-8", c["anthology"]], None, None),
                     ([binary], folder, os.path.join(folder, "queries1")),
                     ([binary], folder, os.path.join(folder, "queries41")),
                     (["rg", "-F", "-c", QUERY, c["utf8"]], None, None),
                     ([binary, "-l"], folder, None),
                     ([binary, "-l"], folder, os.path.join(folder, "queries1")),
                     ([binary, "-l"], folder, os.path.join(folder, "queries41"))]
    walls, peaks = medians(commands, runs)
    figures = []
    n = 8  # commands per case
    for k, c in enumerate(cases):
        start, iconv, one, many, rg, loose_start, loose_one, loose_many = walls[n * k:n * k + n]
        figures.append(dict(start=start, iconv=iconv, query=(many - one) / 40, rg=rg,
                            peak=peaks[n * k + 3] * 1024, text=os.path.getsize(c["utf8"]),
                            loose_start=loose_start, loose_query=(loose_many - loose_one) / 40,
                            loose_peak=peaks[n * k + 7] * 1024))
    return figures


def memchr_ms(find_bench, anthology):
    """The median time of memchr over the anthology's bytes, in milliseconds."""
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        subprocess.run([find_bench, anthology, "--benchmark_filter=readMemchr",
                        "--benchmark_repetitions=9", f"--benchmark_out={out.name}",
                        "--benchmark_out_format=json"], capture_output=True, check=True)
        report = json.load(open(out.name))
    return next(b["real_time"] for b in report["benchmarks"]
                if b.get("aggregate_name") == "median")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("anthology")
    parser.add_argument("--runs", type=int, default=9)
    args = parser.parse_args()
    binary = os.path.abspath(args.binary)
    with tempfile.TemporaryDirectory() as scratch:
        twice = os.path.join(scratch, "twice.txt")
        with open(twice, "wb") as out:
            for _ in range(2):
                with open(args.anthology, "rb") as f:
                    shutil.copyfileobj(f, out)
        single, double = measure(binary, [setup(args.anthology, os.path.join(scratch, "single")),
                                          setup(twice, os.path.join(scratch, "double"))],
                                 args.runs)
        find_bench = os.path.join(os.path.dirname(binary), "find_bench")
        if os.path.exists(find_bench):
            single["memchr"] = memchr_ms(find_bench, args.anthology)
            double["memchr"] = memchr_ms(find_bench, twice)

    ms = lambda s: f"{s * 1000:.1f} ms"
    mb = lambda b: f"{b / 1e6:.1f} MB"
    print(f"anthology: {os.path.basename(args.anthology)}, {os.path.getsize(args.anthology) / 1e6:.1f} MB; "
          f"median of {args.runs} runs\n")
    print("| what | reference | tessivar | ratio | target |")
    print("|---|---|---|---|---|")
    s = single
    print(f"| start-up to the first prompt | iconv: {ms(s['iconv'])} | {ms(s['start'])} "
          f"| {s['start'] / s['iconv']:.2f}× | ≤ 0.35× |")
    print(f"| one query that finds nothing | rg -F -c: {ms(s['rg'])} | {ms(s['query'])} "
          f"| {s['query'] / s['rg']:.2f}× | ≤ 0.25× |")
    print(f"| peak resident memory | decoded text: {mb(s['text'])} | {mb(s['peak'])} "
          f"| {s['peak'] / s['text']:.2f}× | ≤ 0.75× |")
    print(f"| with -l: start-up to the first prompt | iconv: {ms(s['iconv'])} "
          f"| {ms(s['loose_start'])} | {s['loose_start'] / s['iconv']:.2f}× | ≤ 0.5× |")
    print(f"| with -l: one query that finds nothing | rg -F -c: {ms(s['rg'])} "
          f"| {ms(s['loose_query'])} | {s['loose_query'] / s['rg']:.2f}× | ≤ 1.0× |")
    print(f"| with -l: peak resident memory | decoded text: {mb(s['text'])} "
          f"| {mb(s['loose_peak'])} | {s['loose_peak'] / s['text']:.2f}× | ≤ 1.0× |")
    d = double
    # The reference's own growth tells what the machine does with twice the data.
    rows = [("start-up", "start", "iconv", "1.8× to 2.2×"),
            ("peak memory", "peak", "text", "1.8× to 2.2×")]
    if "memchr" in s:
        rows.append(("one query", "query", "memchr", "≤ memchr's"))
    rows.append(("one query", "query", "rg", ""))
    for name, key, reference, target in rows:
        print(f"| growth of {name}, anthology twice over | {reference}: "
              f"{d[reference] / s[reference]:.2f}× | {d[key] / s[key]:.2f}× | | {target} |")


if __name__ == "__main__":
    main()
