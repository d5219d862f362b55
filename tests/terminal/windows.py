#!/usr/bin/env python3
"""Drives the Windows build under wine in a real terminal (tmux), through the Windows console
(WriteConsoleW, ReadConsoleW), and checks what the screen shows.

usage: windows.py TESSIVAR.EXE LOCALE_FOLDER

Wine runs with LANG and LC_ALL set to zh_CN.UTF-8, compiled into LOCALE_FOLDER: the ANSI code
page is then 936 and the terminal UTF-8. WINEPREFIX and the rest of wine's environment come from
the caller. An entry typed with a mistake and mended with Left and Backspace; the continue
question answered with Enter and then with another key; the blocks on screen as a person reads
them; found text in colour with --color always. Wine does not pass Ctrl-Z on, so the session is
ended from outside.
"""
import os
import sys
import tempfile

# This folder's run.py, not the end-to-end one, comes first.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cases import JINGYESI, POEMS  # noqa: E402
from run import keys, last_line, screen, session, wait_for  # noqa: E402

QUESTION = "直接【回车】继续，其他键退出 >>>"


def blocks_as_read(shown):
    """The screen's text from the first entry rule on, each line as a person reads it."""
    return shown[shown.index("*" * 48):]


def dialogue():
    # Wine's console needs a few seconds to start.
    wait_for("the preamble and the query prompt", lambda: "输入诗名或诗句即可检索。" in screen()
             and "【Tessivar】请输入诗名或者部分诗句：" in screen() and last_line() == ">>>",
             seconds=60)
    keys("明日光")
    wait_for("the typed entry", lambda: "明" in last_line() and "光" in last_line())
    keys("Left", "BSpace", "月", "Enter")
    wait_for("the hit for 明月光", lambda: "床前明月光，疑是地上霜。" in screen()
             and last_line() == ">>>")
    # The block shows line by line as stored, each with one empty line under it: no CR shown,
    # no line break doubled.
    block = JINGYESI.rstrip("\n").split("\n")
    lines = blocks_as_read(screen()).split("\n")
    start = lines.index(block[0])
    assert lines[start:start + len(block)] == block, "\n".join(lines[start:start + len(block)])
    assert "\r" not in screen()

    keys("一", "Enter")
    wait_for("the continue question", lambda: last_line() == QUESTION)
    keys("Enter")
    wait_for("the third hit", lambda: "两岸猿声啼不住，轻舟已过万重山。" in screen()
             and last_line() == ">>>")
    keys("一", "Enter")
    wait_for("the continue question again", lambda: screen().count(QUESTION) == 2
             and last_line() == QUESTION)
    keys("q", "Enter")
    wait_for("back at the query prompt", lambda: last_line() == ">>>")


def colours():
    wait_for("the query prompt", lambda: last_line() == ">>>", seconds=60)
    keys("头", "Enter")
    wait_for("the hit", lambda: "举头望明月" in screen() and last_line() == ">>>")
    shown = screen(escapes=True)
    line = shown[shown.index("举"):shown.index("思故乡")]
    assert line.count("\x1b[") >= 2, f"the hit line shows as {line!r}"


def main():
    exe, locales = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    wine = f"LOCPATH='{locales}' LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8 wine '{exe}'"
    with tempfile.TemporaryDirectory() as folder:
        with open(os.path.join(folder, "Tessivar.txt"), "wb") as f:
            f.write(POEMS.replace("\n", "\r\n").encode("gbk"))
        session(folder, wine, dialogue)
        print("ok   the Windows console under wine: editing, paging, the blocks as read")
        session(folder, wine + " --color always", colours)
        print("ok   the Windows console under wine: found text in colour")
    return 0


if __name__ == "__main__":
    sys.exit(main())
