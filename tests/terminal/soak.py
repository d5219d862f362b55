#!/usr/bin/env python3
"""Types random keys at the full-screen reader (tessivar -b) on a pseudo-terminal, and checks that
it lives through them and ends cleanly.

usage: soak.py BINARY ANTHOLOGY --keys N [--seed S] [--timeout SECONDS] [-- FLAGS...]

N keys drawn with the seed: letters, pinyin syllables, Chinese characters, spaces, Backspace,
Delete, the arrows, Home, End, PgUp, PgDn, Tab, Ctrl-T, Ctrl-U, Ctrl-W, Ctrl-P, Ctrl-N, escape
sequences cut short (ESC [ and, after a pause, a letter), bare ESC [ 1 ; garbage; never a lone
Esc, Enter, Ctrl-C or Ctrl-Z, which would end or stop the reader. Between keys the window changes
size now and then (the kernel sends SIGWINCH). Keys come in bursts and after pauses, never
waiting for the screen, so that searches are abandoned while they run. Then Esc: the reader must
end with status 1 within the timeout, with nothing on standard error that a sanitizer wrote, and
the terminal's modes as it found them. Under a sanitizer build this is the reader's race and
memory test; by hand, with N = 10000 on a large anthology, its soak.
"""
import argparse
import os
import random
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pty_program import PtyProgram  # noqa: E402

SYLLABLES = ["ming", "yue", "chun", "feng", "shan", "shui", "jing", "ye", "si", "guang", "xian",
             "zhong", "yi", "li", "bai", "du", "fu", "chang", "an", "jys", "cqmyg"]
CHARACTERS = "明月春风山水静夜思光一白日依尽黄河入海流床前举头望低故乡人不天云□"
SIZES = [(120, 40), (100, 30), (99, 30), (80, 24), (60, 20), (40, 10), (20, 5), (10, 3), (3, 2),
         (1, 1), (200, 60)]

# What a key writes: a function of the random source giving a list of byte strings with pauses
# (seconds) between them.
KEYS = [
    (10, lambda r: [r.choice("abcdefghijklmnopqrstuvwxyzABC0123456789").encode()]),
    (8, lambda r: [r.choice(SYLLABLES).encode()]),
    (10, lambda r: [r.choice(CHARACTERS).encode("utf-8")]),
    (3, lambda r: [b" "]),
    (5, lambda r: [b"\x7f"]),  # Backspace
    (2, lambda r: [b"\x08"]),  # Backspace as some terminals send it
    (3, lambda r: [b"\x1b[3~"]),  # Delete
    (12, lambda r: [r.choice([b"\x1b[A", b"\x1b[B", b"\x1b[C", b"\x1b[D", b"\x1bOA", b"\x1bOB"])]),
    (3, lambda r: [r.choice([b"\x1b[H", b"\x1b[F", b"\x1b[1~", b"\x1b[4~", b"\x1bOH", b"\x1bOF"])]),
    (4, lambda r: [r.choice([b"\x1b[5~", b"\x1b[6~"])]),
    (4, lambda r: [b"\t"]),
    (2, lambda r: [b"\x14"]),  # Ctrl-T
    (2, lambda r: [b"\x15"]),  # Ctrl-U
    (2, lambda r: [b"\x17"]),  # Ctrl-W
    (3, lambda r: [r.choice([b"\x10", b"\x0e"])]),  # Ctrl-P, Ctrl-N
    # A sequence cut short: its letter comes after the 50 ms that tell Esc alone.
    (2, lambda r: [b"\x1b[", r.uniform(0.06, 0.3), r.choice(b"ABCDHFxq~").to_bytes(1, "big")]),
    (1, lambda r: [b"\x1b[1;"]),
    # Sequences the reader has no use for: Ctrl-Up, the start of a paste, F1, Alt-x.
    (1, lambda r: [r.choice([b"\x1b[1;5A", b"\x1b[200~", b"\x1bOP", b"\x1bx"])]),
]


def draw_keys(rng, count):
    """`count` keys, each a list of byte strings and pauses."""
    weights = [w for w, _ in KEYS]
    return [rng.choices(KEYS, weights)[0][1](rng) for _ in range(count)]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("anthology")
    parser.add_argument("--keys", type=int, required=True)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--timeout", type=float, default=120,
                        help="seconds the reader may take to end after the last key")
    parser.add_argument("flags", nargs="*", help="more options for the reader (-l, -Z, ...)")
    args = parser.parse_args()
    rng = random.Random(args.seed)
    keys = draw_keys(rng, args.keys)

    with tempfile.TemporaryDirectory() as folder:
        env = dict(os.environ, LC_ALL="C.UTF-8", TERM="xterm-256color",
                   XDG_CONFIG_HOME=os.path.join(folder, "no-configuration"))
        env.pop("TESSIVAR_CONFIG", None)
        env.pop("NO_COLOR", None)
        errors = os.path.join(folder, "stderr")
        columns, rows = 100, 30
        with open(errors, "wb") as stderr:
            reader = PtyProgram([os.path.abspath(args.binary), "-b", *args.flags,
                                 os.path.abspath(args.anthology)], columns, rows, env=env,
                                stderr=stderr)
        # The screen is read and thrown away as it comes, so that the reader never waits to
        # draw; the last of it is kept to show on a failure.
        shown = bytearray()
        done = threading.Event()

        def drain():
            while not done.is_set():
                shown.extend(reader.read(0.05))
                del shown[:-20000]

        drainer = threading.Thread(target=drain)
        drainer.start()
        sent = []
        failure = None
        try:
            # The first screen, before any key: the soak is of the reader, not of its start-up.
            deadline = time.time() + args.timeout
            while b"\xe6\x9f\xa5\xe6\x89\xbe" not in shown and time.time() < deadline:  # 查找
                time.sleep(0.05)
            for k, key in enumerate(keys):
                if reader.process.poll() is not None:
                    failure = f"the reader ended with status {reader.process.returncode} " \
                              f"after {k} keys"
                    break
                if rng.random() < 0.05:
                    columns, rows = rng.choice(SIZES + [(rng.randint(1, 250), rng.randint(1, 80))])
                    reader.resize(columns, rows)
                    sent.append(f"resize {columns}x{rows}")
                for piece in key:
                    if isinstance(piece, float):
                        time.sleep(piece)
                    else:
                        reader.write(piece)
                sent.append(repr(b"".join(p for p in key if isinstance(p, bytes))))
                pause = rng.random()
                if pause < 0.15:
                    time.sleep(rng.uniform(0.005, 0.03))
                elif pause < 0.22:
                    time.sleep(rng.uniform(0.06, 0.4))
            if failure is None:
                # A letter completes any sequence left open, then Esc alone.
                reader.write(b"a")
                time.sleep(0.3)
                reader.write(b"\x1b")
                try:
                    status = reader.process.wait(args.timeout)
                    if status != 1:
                        failure = f"Esc ended the reader with status {status}, not 1"
                except Exception:
                    failure = f"the reader did not end within {args.timeout} s of Esc"
            if failure is None and reader.modes() != reader.found:
                failure = "the terminal's modes are not those the reader found"
        finally:
            done.set()
            drainer.join()
            reader.close()
        with open(errors, "rb") as f:
            error = f.read().decode("utf-8", "replace")
        if failure is None and ("Sanitizer" in error or "runtime error" in error):
            failure = "a sanitizer's report on standard error"
        if failure is None:
            print(f"ok   {args.keys} random keys (seed {args.seed}), then Esc: status 1, the "
                  "terminal's modes as found")
            return 0
        print(f"FAIL {failure}", file=sys.stderr)
        print("the last keys: " + " ".join(sent[-40:]), file=sys.stderr)
        print("standard error:\n" + error[-20000:], file=sys.stderr)
        print("the last of the screen:\n" + bytes(shown[-3000:]).decode("utf-8", "replace"),
              file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main())
