#!/usr/bin/env python3
"""The anthology's control characters at a terminal: written out, never sent.

usage: controls.py BINARY

A title line that holds ESC ] 0 ; PWNED BEL would retitle the terminal, ESC [ 31 m in a verse
would colour it. With standard output a pseudo-terminal, each run of the end-to-end cases'
CONTROLLED_RUNS (the dialogue with its preamble, -q, -p, -t, -l, -Z, a UTF-8 file's C1) writes
what it writes into a pipe, but with the file's control characters (C0 but tab and line breaks,
DEL, C1) written out as the program echoes the reader's: ESC as \\e, the others as \\xHH or
\\uHHHH; without marks, and with the marks of found text, which stay escape sequences. Then the
full-screen reader, on the pseudo-terminal as its terminal, writes the poem chosen with Enter to
standard output, the same terminal, written out too.
"""
import os
import pty
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
sys.path.insert(0, HERE)
from cases import CONTROLLED, CONTROLLED_RUNS, CONTROLLED_TITLE, OFF, ON, with_c1  # noqa: E402
from pty_program import PtyProgram  # noqa: E402

TIMEOUT = 30
# Stand-ins for the marks while the file's control characters are written out.
MARK_ON, MARK_OFF = "\ue000", "\ue001"


def written_out(text):
    """`text` as the program writes the anthology's text at a terminal."""
    shown = []
    for c in text:
        if c in "\t\n\r":
            shown.append(c)
        elif c == "\x1b":
            shown.append("\\e")
        elif ord(c) < 0x20 or c == "\x7f":
            shown.append(f"\\x{ord(c):02X}")
        elif 0x80 <= ord(c) <= 0x9f:
            shown.append(f"\\u{ord(c):04X}")
        else:
            shown.append(c)
    return "".join(shown)


def drain(master, process):
    """Everything written to the terminal until the program ends, its line breaks as written
    (the terminal adds a CR before each LF)."""
    out = b""
    deadline = time.time() + TIMEOUT
    while time.time() < deadline:
        try:
            chunk = os.read(master, 1 << 16)
        except OSError:  # the program has ended and closed its end
            break
        if not chunk:
            break
        out += chunk
    process.wait(timeout=TIMEOUT)
    return out.replace(b"\r\n", b"\n")


def at_terminal(binary, folder, args, typed, env):
    """Runs the program with standard output and error a pseudo-terminal of their own and
    `typed` on standard input; returns its status and what it wrote."""
    master, slave = pty.openpty()
    process = subprocess.Popen([binary] + args, cwd=folder, env=env, stdin=subprocess.PIPE,
                               stdout=slave, stderr=slave)
    os.close(slave)
    process.stdin.write(typed.encode("utf-8"))
    process.stdin.close()
    out = drain(master, process)
    os.close(master)
    return process.returncode, out


def write_anthology(folder, encoding):
    text = with_c1(CONTROLLED) if encoding == "utf-8" else CONTROLLED
    with open(os.path.join(folder, "Tessivar.txt"), "wb") as f:
        f.write(text.replace("\n", "\r\n").encode(encoding))


def runs(binary, folder, env):
    for run in CONTROLLED_RUNS:
        write_anthology(folder, run.get("encoding", "gbk"))
        for marks in (False, True):
            # At a terminal found text is marked unless asked not to be.
            args = run["args"] + ([] if marks else ["--color=never"])
            status, out = at_terminal(binary, folder, args, run.get("input", ""), env)
            expected = written_out(run["output"](MARK_ON, MARK_OFF) if marks
                                   else run["output"]("", ""))
            expected = expected.replace(MARK_ON, ON).replace(MARK_OFF, OFF)
            what = run["what"] + (", marked" if marks else "")
            assert status == 0, f"{what}: status {status}"
            assert out == expected.encode("utf-8"), f"{what}:\n{out!r}\nnot\n{expected!r}"
            assert b"\x1b]" not in out and b"\x07" not in out, f"{what}: {out!r}"
            print(f"ok   control characters written out at a terminal: {what}")


def chosen(binary, folder, env):
    """Enter in the full-screen reader writes the selected poem (the first) to standard output,
    which is the terminal it was drawn on."""
    write_anthology(folder, "gbk")
    reader = PtyProgram([binary, "-b", "Tessivar.txt"], 80, 24, env=env, cwd=folder)
    try:
        drawn = b""
        deadline = time.time() + TIMEOUT
        while "Ctrl-T".encode() not in drawn:
            assert time.time() < deadline, f"the reader drew {drawn!r}"
            drawn += reader.read(0.1)
        reader.write(b"\r")
        out = b""
        while reader.process.poll() is None:
            assert time.time() < deadline + TIMEOUT, f"the reader wrote {out!r}"
            out += reader.read(0.1)
        while chunk := reader.read(0.2):
            out += chunk
        assert reader.process.returncode == 0, reader.process.returncode
    finally:
        reader.close()
    everything = drawn + out
    assert b"\x1b]" not in everything and b"\x07" not in everything, everything
    poem = out[out.rindex(b"\x1b[?1049l") + len(b"\x1b[?1049l"):].replace(b"\r\n", b"\n")
    expected = written_out(CONTROLLED_TITLE + "\n床前\x1b[31m明月光\x7f，疑是地上霜。\n")
    assert poem == expected.encode("utf-8"), f"{poem!r}\nnot\n{expected!r}"
    print("ok   control characters written out at a terminal: the reader's chosen poem")


def main():
    binary = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as folder:
        env = {key: item for key, item in os.environ.items()
               if key not in ("TESSIVAR_CONFIG", "NO_COLOR")}
        env.update(LC_ALL="C.UTF-8", TERM="xterm",
                   XDG_CONFIG_HOME=os.path.join(folder, "no-configuration"))
        runs(binary, folder, env)
        chosen(binary, folder, env)
    return 0


if __name__ == "__main__":
    sys.exit(main())
