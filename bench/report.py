#!/usr/bin/env python3
"""Measures tessivar on a large anthology against reference programs and prints the table.

usage: report.py TESSIVAR ANTHOLOGY [--runs N] [--codepages-only] [--loose-only] [--only ROWS]
                 [--queries N]

Rows: start-up against iconv decoding the same file (and with -l, loose search); the cost of one
query that finds nothing (with -l also three entries in pinyin: a verse, apart and run together,
and common syllables) (a run with 41 queries less a run with 1, over 40) against a whole
ripgrep run on a UTF-8 copy; with -l, the cost of the queries 明月 故乡 and 作者:李白 (given with
-q and -c, 41 less 1, over 40) against a whole rg -F -c 明月, and a whole run of
-l -q 作者:李白 -c against iconv, with its peak memory against the decoded text; peak resident memory (/usr/bin/time -f %M, in runs of their own)
against the size of the decoded text; and how each figure grows on the
anthology taken twice over. Commands run in turn, ours and the reference, and each figure is
the median of the runs. A query's growth is set beside memchr's over the same two files, as
find_bench (built beside TESSIVAR by bench/run.sh) measures it, when that is there.

A table of loose search (-l) on its hardest entries, each the cost of one query (41 less 1, over
40) against a whole ripgrep run in the same round: ten syllables run together
(chunfengbuduyumenguanwaichanghe) and the commonest syllables over again (shiyibushiyibushiyibu)
against rg -F -c of a word in no line; yi yi, xian ten times over and the initials cqmyg and jys
against rg -c with the bracket classes a reader would otherwise write (every character that
the program's readings table, src/pinyin/readings.inc, gives a syllable of, or of a syllable
beginning with the initial); twenty entries of five syllables drawn with a fixed seed from the
50 syllables that the text's characters read most often, their median against rg -F -c; and 明月
and a plain Chinese entry in no line against rg -F -c; under -Z (fuzzy), a ten-character verse in no
line against rg -F -c, and xian ten times over against the ten classes. --loose-only prints this
table alone, and --only NAME,... some of its rows.

A second table gives the peak resident memory (/usr/bin/time -f %M) of one query that finds
nothing on the anthology in each code page the program reads, next to that copy's size: copies in
GB18030 and UTF-8 made by iconv from the anthology (GBK), in Big5 and CP950 from its text with
simplified characters made traditional (OpenCC's t2s table of loose search, reversed) and the
characters Big5 lacks made "?"; and the Big5 copy with every 十 in its second spelling A2CC, which
the program rewrites in a private copy of each page that holds one. The copies are made in a
scratch folder at run time. Beside the peak, the resident memory while the program waits after
that query, split as /proc tells it: the program's own (RssAnon: heap, stack, written pages of a
private mapping) and the file's pages mapped from the page cache (RssFile, the program's own
code among them). A code page read by copying the file into private memory, rather than by
mapping it, shows as the program's own growing to the file's size.
"""
import json
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

QUERY = "电脑手机"  # found in no anthology of classical poems
# Loose search with entries in pinyin: a verse of ten syllables that large.txt does not hold, the
# same verse typed run together (which splits in several ways: tian an, ti an an, ti a nan), and
# ten of the syllables that its characters read most often, in no line of it either.
PINYIN_QUERIES = {"pinyin": "wo ai bei jing tian an men shang tai yang",
                  "together": "woaibeijingtiananmenshangtaiyang",
                  "common": "shi yi ji yu fu qi wei zhi wu you"}
# Queries of the reader options, given with -q and counted (-c), so that no page is written and
# no question asked: two words, looked for poem by poem, and an author. Their reference is a
# whole ripgrep run for the commoner word.
WORD_QUERIES = {"two_words": "明月 故乡", "author": "作者:李白"}
WORD_REFERENCE = "明月"


def run(command, cwd=None, stdin=None):
    """Wall seconds of one run of `command`."""
    with open(stdin or os.devnull, "rb") as source:
        start = time.perf_counter()
        child = subprocess.Popen(command, cwd=cwd, stdin=source, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
        status = child.wait()
        wall = time.perf_counter() - start
    if status not in (0, 1):  # rg says 1 when nothing matches
        sys.exit(f"{command[0]} failed")
    return wall


def peak_kilobytes(command, cwd=None, stdin=None):
    """Peak resident kilobytes of one run of `command`, as /usr/bin/time -f %M tells. The rusage
    that os.wait4 gives a child of this script starts from the script's own size, which a fork
    passes on (a run of /bin/true showed 14 MB), so the small program measures instead."""
    with tempfile.NamedTemporaryFile("r") as out, open(stdin or os.devnull, "rb") as source:
        subprocess.run(["/usr/bin/time", "-f", "%M", "-o", out.name] + command, cwd=cwd,
                       stdin=source, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return int(out.read().split()[-1])


def medians(commands, runs, peaks_of):
    """Runs the commands in turn, `runs` times after one warm-up: the median wall time of each,
    and the median peak memory of those numbered in `peaks_of` (in runs of their own)."""
    walls = [[] for _ in commands]
    peaks = {k: [] for k in peaks_of}
    for r in range(runs + 1):
        for k, (command, cwd, stdin) in enumerate(commands):
            wall = run(command, cwd, stdin)
            if r:
                walls[k].append(wall)
            if k in peaks:
                peak = peak_kilobytes(command, cwd, stdin)
                if r:
                    peaks[k].append(peak)
    return ([statistics.median(w) for w in walls],
            {k: statistics.median(p) for k, p in peaks.items()})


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
        for name, query in PINYIN_QUERIES.items():
            with open(os.path.join(folder, f"{name}{n}"), "w", encoding="utf-8") as f:
                f.write((query + "\n") * n)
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
        for name in PINYIN_QUERIES:
            commands += [([binary, "-l"], folder, os.path.join(folder, f"{name}1")),
                         ([binary, "-l"], folder, os.path.join(folder, f"{name}41"))]
        commands.append((["rg", "-F", "-c", WORD_REFERENCE, c["utf8"]], None, None))
        for query in WORD_QUERIES.values():
            commands += [([binary, "-l", "-c"] + ["-q", query] * count, folder, None)
                         for count in (1, 41)]
    words = 8 + 2 * len(PINYIN_QUERIES)  # the first of the word queries' commands
    n = words + 1 + 2 * len(WORD_QUERIES)  # commands per case
    author = words + 1 + 2 * list(WORD_QUERIES).index("author")  # -l -c -q 作者:李白
    walls, peaks = medians(commands, runs,
                           [n * k + j for k in range(len(cases)) for j in (3, 7, author)])
    figures = []
    for k, c in enumerate(cases):
        start, iconv, one, many, rg, loose_start, loose_one, loose_many = walls[n * k:n * k + 8]
        figures.append(dict(start=start, iconv=iconv, query=(many - one) / 40, rg=rg,
                            peak=peaks[n * k + 3] * 1024, text=os.path.getsize(c["utf8"]),
                            loose_start=loose_start, loose_query=(loose_many - loose_one) / 40,
                            loose_peak=peaks[n * k + 7] * 1024))
        for j, name in enumerate(PINYIN_QUERIES):
            pinyin_one, pinyin_many = walls[n * k + 8 + 2 * j:n * k + 10 + 2 * j]
            figures[-1][name] = (pinyin_many - pinyin_one) / 40
        figures[-1]["word_rg"] = walls[n * k + words]
        for j, name in enumerate(WORD_QUERIES):
            one, many = walls[n * k + words + 1 + 2 * j:n * k + words + 3 + 2 * j]
            figures[-1][name] = (many - one) / 40
        figures[-1]["author_run"] = walls[n * k + author]
        figures[-1]["author_peak"] = peaks[n * k + author] * 1024
    return figures


def readings_table(binary):
    """The characters of each syllable (every tone) in the program's readings table (in the source
    tree beside this script, or in the build folder beside BINARY)."""
    here = os.path.dirname(os.path.abspath(__file__))
    paths = [os.path.join(here, "..", "src", "pinyin", "readings.inc"),
             os.path.join(os.path.dirname(binary), "readings.inc")]
    path = next((p for p in paths if os.path.exists(p)), None)
    if path is None:
        sys.exit("no readings table (src/pinyin/readings.inc) to build the classes from")
    table = {}
    with open(path, encoding="utf-8") as f:
        # Each entry: {"syllable", tone, "characters" "characters"...}, the string in pieces.
        for syllable, pieces in re.findall(r'\{"([a-z]+)", \d,((?:\s*"[^"]*")+)\}', f.read()):
            table.setdefault(syllable, set()).update("".join(re.findall(r'"([^"]*)"', pieces)))
    return table


def bracket(characters):
    """A regular expression's class of `characters`."""
    return "[" + "".join(sorted(characters)) + "]"


def common_entries(table, utf8, count=20, syllables=5, pool=50, seed=2026):
    """`count` entries of `syllables` syllables each, drawn with a fixed seed from the `pool`
    syllables that the characters of the text `utf8` (a path) read most often."""
    import collections
    import random
    with open(utf8, encoding="utf-8") as f:
        chars = collections.Counter(f.read())
    reads = collections.Counter()
    for syllable, characters in table.items():
        reads[syllable] = sum(chars[c] for c in characters)
    common = [s for s, _ in reads.most_common(pool)]
    draw = random.Random(seed)
    return [" ".join(draw.choice(common) for _ in range(syllables)) for _ in range(count)]


# The loose rows: name, entry, and the reference (None: rg -F -c QUERY; else a function of the
# readings table giving rg's pattern).
def initials(letters):
    return lambda table: "".join(
        bracket(set().union(*(c for s, c in table.items() if s.startswith(letter))))
        for letter in letters)


LOOSE_ROWS = [
    ("together", "chunfengbuduyumenguanwaichanghe", None, "≤ 0.7×"),
    ("repeated", "shiyibushiyibushiyibu", None, "≤ 3×"),
    ("yi_yi", "yi yi", lambda t: bracket(t["yi"]) * 2, "≤ 1.0×"),
    ("xian10", "xian" * 10, lambda t: bracket(t["xian"]) * 10, "≤ 1.0×"),
    ("initials5", "cqmyg", initials("cqmyg"), "≤ 1.0×"),
    ("initials3", "jys", initials("jys"), "≤ 1.0×"),
    ("mingyue", "明月", None, "no slower"),
    ("plain", QUERY, None, "no slower"),
]
# Rows of fuzzy search (-Z), in the same table: a ten-character verse that is not in the text, and
# xian ten times over against the classes a reader would otherwise write.
FUZZY_ROWS = [
    ("verse_fuzzy", "春风不度玉门关外长河落", None, "≤ 0.7×"),
    ("xian10_fuzzy", "xian" * 10, lambda t: bracket(t["xian"]) * 10, "≤ 3×"),
]


def loose_table(binary, anthology, runs, only, queries):
    """The rows of the loose table (`only`: their names, or every row; "common5" for the twenty
    entries of five syllables): (what, reference, its time, ours, ratio, target)."""
    table = readings_table(binary)
    rows = [r + ("-l",) for r in LOOSE_ROWS if not only or r[0] in only] + \
        [r + ("-Z",) for r in FUZZY_ROWS if not only or r[0] in only]
    with tempfile.TemporaryDirectory() as folder:
        shutil.copy(anthology, os.path.join(folder, "Tessivar.txt"))
        utf8 = os.path.join(folder, "text.utf8")
        with open(utf8, "wb") as out:
            subprocess.run(["iconv", "-f", "GBK", "-t", "UTF-8", anthology], stdout=out, check=True)
        entries = [(name, entry, ["rg", "-F", "-c", QUERY, utf8] if pattern is None else
                    ["rg", "-c", pattern(table), utf8], target, mode)
                   for name, entry, pattern, target, mode in rows]
        if not only or "common5" in only:
            entries += [(f"common5 {k}", entry, ["rg", "-F", "-c", QUERY, utf8], "≤ 3× (median)",
                        "-l") for k, entry in enumerate(common_entries(table, utf8))]
        commands = []
        for k, (name, entry, reference, _, mode) in enumerate(entries):
            for n in (1, queries):
                path = os.path.join(folder, f"entry{k}_{n}")
                with open(path, "w", encoding="utf-8") as f:
                    f.write((entry + "\n") * n)
                commands.append(([binary, mode], folder, path))
        references = {}
        for _, _, reference, _, _ in entries:
            references.setdefault(tuple(reference), len(references))
        for reference in references:
            commands.append((list(reference), None, None))
        walls = [[] for _ in commands]
        for r in range(runs + 1):
            for k, (command, cwd, stdin) in enumerate(commands):
                wall = run(command, cwd, stdin)
                if r:
                    walls[k].append(wall)
        # Each query's cost in each round, against its reference in the same round.
        out = []
        for k, (name, entry, reference, target, mode) in enumerate(entries):
            ref = walls[2 * len(entries) + references[tuple(reference)]]
            cost = [(many - one) / (queries - 1)
                    for one, many in zip(walls[2 * k], walls[2 * k + 1])]
            ratios = [c / t for c, t in zip(cost, ref)]
            what = "rg -F -c" if reference[1] == "-F" else f"rg -c (classes of {entry})"
            out.append((name, f"{mode} {entry}", what, statistics.median(ref), statistics.median(cost),
                        statistics.median(ratios), min(ratios), max(ratios), target))
        return out


def print_loose_table(rows, runs, queries):
    ms = lambda s: f"{s * 1000:.1f} ms"
    print(f"Loose (-l) and fuzzy (-Z) search, one query ({queries} less 1, over {queries - 1}); median of {runs} "
          "runs, the ratio's spread over the runs in brackets\n")
    print("| entry | reference | tessivar | ratio | target |")
    print("|---|---|---|---|---|")
    common = [r for r in rows if r[0].startswith("common5")]
    for name, entry, what, ref, cost, ratio, low, high, target in rows:
        print(f"| {entry} | {what}: {ms(ref)} | {ms(cost)} | {ratio:.2f}× ({low:.2f}–{high:.2f}) "
              f"| {target} |")
    if common:
        ratios = sorted(r[5] for r in common)
        print(f"| the median of the {len(common)} entries of five syllables | rg -F -c | "
              f"{ms(statistics.median(r[4] for r in common))} | {statistics.median(ratios):.2f}× "
              f"| ≤ 3× |")


def memchr_ms(find_bench, anthology):
    """The median time of memchr over the anthology's bytes, in milliseconds."""
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        subprocess.run([find_bench, anthology, "--benchmark_filter=readMemchr",
                        "--benchmark_repetitions=9", f"--benchmark_out={out.name}",
                        "--benchmark_out_format=json"], capture_output=True, check=True)
        report = json.load(open(out.name))
    return next(b["real_time"] for b in report["benchmarks"]
                if b.get("aggregate_name") == "median")


# The code pages, as the report names them, as -e takes them, and as iconv knows them.
CODEPAGES = [("GBK", "gbk", "GBK"), ("GB18030", "gb18030", "GB18030"), ("Big5", "big5", "BIG5"),
             ("CP950", "cp950", "CP950"), ("UTF-8", "utf-8", "UTF-8")]


def traditional_forms(binary):
    """A traditional form of each simplified character, from loose search's t2s table (in the
    source tree, or in the build folder beside BINARY); none when neither holds it."""
    here = os.path.dirname(os.path.abspath(__file__))
    paths = [os.path.join(here, "..", "src", "fold", "fold_table.inc"),
             os.path.join(os.path.dirname(binary), "fold_table.inc")]
    path = next((p for p in paths if os.path.exists(p)), None)
    if path is None:
        return {}
    with open(path, encoding="utf-8") as f:
        pairs = re.findall(r"\{0x([0-9A-F]+), 0x([0-9A-F]+)\}", f.read())
    return {int(simple, 16): chr(int(traditional, 16)) for traditional, simple in pairs}


def second_spellings(big5):
    """Big5 bytes with every 十 (A4 51) respelled A2 CC. A character starts at p when the bytes
    back to the last one below 0x81 (which ends a character) are even in number."""
    out = bytearray(big5)
    at = out.find(b"\xA4\x51")
    while at != -1:
        k = at
        while k > 0 and out[k - 1] >= 0x81:
            k -= 1
        if (at - k) % 2 == 0:
            out[at:at + 2] = b"\xA2\xCC"
            at = out.find(b"\xA4\x51", at + 2)
        else:
            at = out.find(b"\xA4\x51", at + 1)
    return bytes(out)


def codepage_copies(binary, anthology, folder):
    """The anthology in each code page, each in a folder of its own as Tessivar.txt: (name, -e
    option, folder)."""
    utf8 = subprocess.run(["iconv", "-f", "GBK", "-t", "UTF-8", anthology], capture_output=True,
                          check=True).stdout
    traditional = utf8.decode("utf-8").translate(traditional_forms(binary)).encode("utf-8")
    copies = []
    for name, option, charset in CODEPAGES:
        if charset == "GBK":
            data = open(anthology, "rb").read()
        elif charset in ("BIG5", "CP950"):
            data = subprocess.run(["iconv", "-f", "UTF-8", "-t", charset + "//TRANSLIT"],
                                  input=traditional, capture_output=True, check=True).stdout
        else:
            data = utf8 if charset == "UTF-8" else subprocess.run(
                ["iconv", "-f", "GBK", "-t", charset, anthology], capture_output=True,
                check=True).stdout
        copies.append((name, option, data))
        if charset == "BIG5":
            copies.append(("Big5, 十 as A2CC", option, second_spellings(data)))
    made = []
    for k, (name, option, data) in enumerate(copies):
        where = os.path.join(folder, f"codepage{k}")
        os.makedirs(where)
        with open(os.path.join(where, "Tessivar.txt"), "wb") as f:
            f.write(data)
        with open(os.path.join(where, "queries1"), "w", encoding="utf-8") as f:
            f.write(QUERY + "\n")
        made.append((name, option, where))
    return made


def private_bytes(command, cwd):
    """The resident memory of the program's own (RssAnon: heap, stack, and pages of a private
    mapping once written) and of files it maps (RssFile), in bytes, while it waits at the prompt
    after one query that finds nothing."""
    child = subprocess.Popen(command, cwd=cwd, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL)
    child.stdin.write((QUERY + "\n").encode("utf-8"))
    child.stdin.flush()
    shown = b""
    while shown.count(b">>> ") < 2:  # every prompt is flushed before input is read
        more = child.stdout.read1(65536)
        if not more:
            sys.exit(f"{command[0]} ended before its second prompt")
        shown += more
    with open(f"/proc/{child.pid}/status") as f:
        status = dict(line.split(":", 1) for line in f)
    child.stdin.close()
    child.stdout.read()
    child.wait()
    return [int(status[field].split()[0]) * 1024 for field in ("RssAnon", "RssFile")]


def codepage_memory(binary, anthology, scratch, runs):
    """Rows of the code page table: name, the copy's size, the median peak, and the median
    resident memory of the program's own and of the file, in bytes."""
    copies = codepage_copies(binary, anthology, scratch)
    figures = [[] for _ in copies]
    for r in range(runs + 1):
        for k, (_, option, folder) in enumerate(copies):
            command = [binary, "-e", option]
            peak = peak_kilobytes(command, folder, os.path.join(folder, "queries1"))
            anon, mapped = private_bytes(command, folder)
            if r:
                figures[k].append((peak * 1024, anon, mapped))
    return [(name, os.path.getsize(os.path.join(folder, "Tessivar.txt")),
             *(statistics.median(f[j] for f in runs_of) for j in range(3)))
            for (name, _, folder), runs_of in zip(copies, figures)]


def print_codepage_memory(rows):
    mb = lambda b: f"{b / 1e6:.1f} MB"
    print("| code page | file | peak resident memory | ratio | the program's own | file pages |")
    print("|---|---|---|---|---|---|")
    for name, size, peak, anon, mapped in rows:
        print(f"| {name} | {mb(size)} | {mb(peak)} | {peak / size:.2f}× | {mb(anon)} "
              f"| {mb(mapped)} |")


def main():
    # The measurer's own configuration file (-p, say) would change what is measured.
    os.environ.pop("TESSIVAR_CONFIG", None)
    os.environ["XDG_CONFIG_HOME"] = os.path.join(tempfile.gettempdir(), "tessivar-no-configuration")
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("anthology")
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--codepages-only", action="store_true",
                        help="only the table of memory in each code page")
    parser.add_argument("--loose-only", action="store_true",
                        help="only the table of loose search's hardest entries")
    parser.add_argument("--only", default="",
                        help="with --loose-only: the rows to run, by name, comma-separated ("
                             + ", ".join(r[0] for r in LOOSE_ROWS + FUZZY_ROWS) + ", common5)")
    parser.add_argument("--queries", type=int, default=41,
                        help="queries in the longer run of the loose table (41)")
    args = parser.parse_args()
    binary = os.path.abspath(args.binary)
    if args.loose_only:
        only = [name for name in args.only.split(",") if name]
        rows = loose_table(binary, args.anthology, args.runs, only, args.queries)
        print(f"anthology: {os.path.basename(args.anthology)}\n")
        print_loose_table(rows, args.runs, args.queries)
        return
    if args.codepages_only:
        with tempfile.TemporaryDirectory() as scratch:
            rows = codepage_memory(binary, args.anthology, scratch, args.runs)
        print(f"anthology: {os.path.basename(args.anthology)}; median of {args.runs} runs\n")
        print_codepage_memory(rows)
        return
    with tempfile.TemporaryDirectory() as scratch:
        twice = os.path.join(scratch, "twice.txt")
        with open(twice, "wb") as out:
            for _ in range(2):
                with open(args.anthology, "rb") as f:
                    shutil.copyfileobj(f, out)
        single, double = measure(binary, [setup(args.anthology, os.path.join(scratch, "single")),
                                          setup(twice, os.path.join(scratch, "double"))],
                                 args.runs)
        codepages = codepage_memory(binary, args.anthology, os.path.join(scratch, "codepages"),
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
    print(f"| with -l: a verse of ten syllables in pinyin that is not there | rg -F -c: "
          f"{ms(s['rg'])} | {ms(s['pinyin'])} | {s['pinyin'] / s['rg']:.2f}× | ≤ 1.0× |")
    print(f"| with -l: the same verse typed run together | rg -F -c: {ms(s['rg'])} "
          f"| {ms(s['together'])} | {s['together'] / s['rg']:.2f}× | ≤ 1.0× |")
    print(f"| with -l: ten of the commonest syllables, in no line | rg -F -c: {ms(s['rg'])} "
          f"| {ms(s['common'])} | {s['common'] / s['rg']:.2f}× | ≤ 5× |")
    rg = f"rg -F -c {WORD_REFERENCE}: {ms(s['word_rg'])}"
    print(f"| with -l: one query of two words, {WORD_QUERIES['two_words']} | {rg} "
          f"| {ms(s['two_words'])} | {s['two_words'] / s['word_rg']:.2f}× | ≤ 1.0× |")
    print(f"| with -l: one query of an author, {WORD_QUERIES['author']} | {rg} "
          f"| {ms(s['author'])} | {s['author'] / s['word_rg']:.2f}× | ≤ 0.3× |")
    print(f"| with -l: a whole run of -q {WORD_QUERIES['author']} -c | iconv: {ms(s['iconv'])} "
          f"| {ms(s['author_run'])} | {s['author_run'] / s['iconv']:.2f}× | ≤ 0.4× |")
    print(f"| with -l: its peak resident memory | decoded text: {mb(s['text'])} "
          f"| {mb(s['author_peak'])} | {s['author_peak'] / s['text']:.2f}× | ≤ 0.85× |")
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
    print()
    print_codepage_memory(codepages)
    print()
    print_loose_table(loose_table(binary, args.anthology, args.runs, [], args.queries), args.runs,
                      args.queries)


if __name__ == "__main__":
    main()
