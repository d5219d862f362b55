#!/usr/bin/env python3
"""Measures the full-screen reader (tessivar -b) as a reader types, on a pseudo-terminal of 120 × 40
read back by pyte, against one-shot queries measured in the same run.

usage: browse_bench.py BINARY ANTHOLOGY [--runs N] [--only NAMES]

Each entry is typed one key at a time (a character as an input method commits it, or a letter):
一 and 明月 as typed, yi and jys under -l (pinyin needs loose search), 明月 故乡 (two words), and
under -Z a ten-character verse that is no line of the anthology. For each key, the time from
writing its bytes until the screen shows that prefix in the top line and its first poem in the
list's first row (as `tessivar -t -q PREFIX` lists it first, or 没有找到 when it finds nothing),
and until the count is whole (no …). Per entry: the median and 95th percentile of the first row's
latency over every key of every run; the full count's time after the entry's last key (the count
checked against `tessivar -t -q ENTRY -c`) beside the reference, a whole run of
`tessivar -q ENTRY -c` with the same options (median of the runs), and their ratio; and the
reader's peak resident memory (VmHWM, read before it is left) against the anthology's size in
UTF-8. Needs pyte (Debian's python3-pyte) in the python3 that runs it.
"""
import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time
import unicodedata

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "terminal"))
from pty_program import PtyProgram  # noqa: E402

try:
    import pyte
except ImportError:
    sys.exit("browse_bench.py needs pyte: install Debian's python3-pyte and run this with the "
             "python3 it is installed for")

COLUMNS, ROWS = 120, 40
VERSE = "春风不度玉门关外长河落"
# name, options, the keys typed in turn
ENTRIES = [("一", [], ["一"]),
           ("明月", [], ["明", "月"]),
           ("yi", ["-l"], ["y", "i"]),
           ("jys", ["-l"], ["j", "y", "s"]),
           ("明月 故乡", [], ["明", "月", " ", "故", "乡"]),
           (VERSE, ["-Z"], list(VERSE))]
TOP = re.compile(r"^查找：(.*?)\s*(精确|宽松|模糊)\s*共 (\d+) 首\s*(…?)\s*$")


def first_listed(binary, anthology, options, entry, env):
    """The first row the list should show for `entry`: the title line of the first poem that
    `tessivar -t -q` lists (a tab shown as a space), or None when it finds nothing."""
    done = subprocess.run([binary, "-t", *options, "-q", entry, anthology], capture_output=True,
                          env=env)
    lines = done.stdout.decode("utf-8").split("\n")
    if done.returncode == 1 or len(lines) < 2 or "\t" not in lines[1]:
        return None
    return lines[1].split("\t")[0].replace("\t", " ")


def shown_title(title, columns):
    """The start of `title` that fits in `columns` (wide characters 2 columns)."""
    used, kept = 0, ""
    for c in title:
        used += 2 if unicodedata.east_asian_width(c) in "WF" else 1
        if used > columns:
            break
        kept += c
    return kept


class Reader:
    """The reader on a pseudo-terminal, its screen as pyte reads it."""

    def __init__(self, binary, anthology, options, env):
        self.program = PtyProgram([binary, "-b", *options, anthology], COLUMNS, ROWS, env=env)
        self.screen = pyte.Screen(COLUMNS, ROWS)
        self.screen.write_process_input = lambda text: self.program.write(text.encode("utf-8"))
        self.stream = pyte.ByteStream(self.screen)

    def row(self, y):
        """Row `y` of the screen as text. pyte's own display fails on a cell left empty (the
        second half of a wide character overwritten), so the cells are joined here."""
        line = self.screen.buffer[y]
        return "".join(line[x].data for x in range(self.screen.columns))

    def top(self):
        """The top line: (entry, whole count shown) or None."""
        found = TOP.match(self.row(0))
        return (found[1], found[4] == "") if found else None

    def count(self):
        found = TOP.match(self.row(0))
        return int(found[3]) if found else None

    def first_row(self):
        return self.row(1)

    def until(self, test, seconds):
        """Reads the screen until `test()` holds; the time it first held (perf_counter)."""
        deadline = time.perf_counter() + seconds
        while not test():
            if time.perf_counter() > deadline:
                sys.exit("the reader's screen did not come:\n"
                         + "\n".join(self.row(y) for y in range(ROWS)))
            drawn = self.program.read(0.5)
            if drawn:
                self.stream.feed(drawn)
        return time.perf_counter()

    def type_key(self, key, prefix, expected, seconds=600):
        """Writes `key`; the seconds until the list's first row shows `expected` (None: nothing
        found) for `prefix`, and until its count is whole."""
        def row_shown():
            top = self.top()
            if top is None or top[0] != prefix.rstrip():
                return False
            row = self.first_row()
            return "没有找到" in row if expected is None else row.startswith("> " + expected)

        start = time.perf_counter()
        self.program.write(key.encode("utf-8"))
        row = self.until(row_shown, seconds)
        whole = self.until(lambda: row_shown() and self.top()[1], seconds)
        return row - start, whole - start

    def peak(self):
        """VmHWM of the reader, in bytes."""
        with open(f"/proc/{self.program.process.pid}/status") as f:
            status = dict(line.split(":", 1) for line in f)
        return int(status["VmHWM"].split()[0]) * 1024

    def leave(self):
        self.program.write(b"\x1b")
        self.program.process.wait(60)
        self.program.close()


def wall(command, env):
    start = time.perf_counter()
    subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    return time.perf_counter() - start


def utf8_size(anthology):
    iconv = subprocess.Popen(["iconv", "-f", "GBK", "-t", "UTF-8", anthology],
                             stdout=subprocess.PIPE)
    size = 0
    while chunk := iconv.stdout.read(1 << 20):
        size += len(chunk)
    iconv.wait()
    return size


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("anthology")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--only", default="", help="entries to type, comma-separated")
    args = parser.parse_args()
    binary, anthology = os.path.abspath(args.binary), os.path.abspath(args.anthology)
    folder = tempfile.mkdtemp()
    env = dict(os.environ, LC_ALL="C.UTF-8", TERM="xterm-256color",
               XDG_CONFIG_HOME=os.path.join(folder, "no-configuration"))
    env.pop("TESSIVAR_CONFIG", None)
    only = [name for name in args.only.split(",") if name]
    text = utf8_size(anthology)

    results = []
    for name, options, keys in ENTRIES:
        if only and name not in only:
            continue
        prefixes = ["".join(keys[:k + 1]) for k in range(len(keys))]
        expected = [first_listed(binary, anthology, options, p, env) for p in prefixes]
        expected = [None if e is None else shown_title(e, COLUMNS * 2 // 5 - 8) for e in expected]
        counted = subprocess.run([binary, "-t", *options, "-q", name, "-c", anthology],
                                 capture_output=True, env=env).stdout
        count = int(counted.decode().strip() or -1)
        reader = Reader(binary, anthology, options, env)
        reader.until(lambda: reader.top() == ("", True), 600)
        rows, wholes, references = [], [], []
        for _ in range(args.runs):
            for key, prefix, first in zip(keys, prefixes, expected):
                row, whole = reader.type_key(key, prefix, first)
                rows.append(row)
            wholes.append(whole)
            if reader.count() != count:
                print(f"{name}: the reader counted {reader.count()} poems, tessivar -t -q -c "
                      f"{count}", file=sys.stderr)
            references.append(wall([binary, *options, "-q", name, "-c", anthology], env))
            reader.program.write(b"\x15")  # Ctrl-U: the empty entry again
            reader.until(lambda: reader.top() == ("", True), 600)
        peak = reader.peak()
        reader.leave()
        rows.sort()
        results.append((name, " ".join(options) or "(as typed)", len(keys),
                        statistics.median(rows), rows[min(len(rows) - 1, int(len(rows) * 0.95))],
                        statistics.median(wholes), statistics.median(references), peak))

    ms = lambda s: f"{s * 1000:.1f} ms"
    mb = lambda b: f"{b / 1e6:.1f} MB"
    print(f"anthology: {os.path.basename(anthology)}, {os.path.getsize(anthology) / 1e6:.1f} MB "
          f"({mb(text)} in UTF-8); {COLUMNS} × {ROWS}; {args.runs} runs of each entry\n")
    print("| entry | options | keys | first row, p50 | p95 | whole count after the last key "
          "| tessivar -q ENTRY -c | ratio |")
    print("|---|---|---|---|---|---|---|---|")
    for name, options, keys, p50, p95, whole, reference, _ in results:
        print(f"| {name} | {options} | {keys} | {ms(p50)} | {ms(p95)} | {ms(whole)} "
              f"| {ms(reference)} | {whole / reference:.2f}× |")
    print()
    print("| entry | options | peak resident memory (VmHWM) | anthology in UTF-8 | ratio |")
    print("|---|---|---|---|---|")
    for name, options, _, _, _, _, _, peak in results:
        print(f"| {name} | {options} | {mb(peak)} | {mb(text)} | {peak / text:.2f}× |")


if __name__ == "__main__":
    main()
