#!/usr/bin/env python3
"""Drives the Windows build under wine in a real terminal (tmux), through the Windows console
(WriteConsoleW, ReadConsoleW), and checks what the screen shows.

usage: windows.py TESSIVAR.EXE LOCALE_FOLDER

Wine runs with LANG and LC_ALL set to zh_CN.UTF-8, compiled into LOCALE_FOLDER: the ANSI code
page is then 936 and the terminal UTF-8. WINEPREFIX and the rest of wine's environment come from
the caller. An entry typed with a mistake and mended with Left and Backspace; the continue
question answered with Enter and then with another key; the blocks on screen as a person reads
them; found text in colour with --color always; the full-screen reader (-b), whose screen lands
in its rows only when drawn through the console API (wine's console ignores the cursor
positioning of VT sequences), with a poem chosen into a redirected file and Esc. Wine does not
pass Ctrl-Z on, so the session is ended from outside. The console's output mode, read by a small
program built here with mingw-w64 while tessivar runs and after it: virtual-terminal processing
only under --color always, and the mode as it was found once the program has ended.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

# This folder's run.py, not the end-to-end one, comes first.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cases import JINGYESI, POEMS  # noqa: E402
from run import SESSION, cursor, keys, last_line, screen, session, wait_for  # noqa: E402

QUESTION = "直接【回车】继续，其他键退出 >>>"

# Prints the console's output mode, after waiting the seconds given, if any.
MODE_PROBE = r"""
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
int main(int argc, char** argv) {
  if (argc > 1) Sleep(atoi(argv[1]) * 1000);
  DWORD mode = 0;
  if (!GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode)) return 1;
  printf("mode=%lu\n", (unsigned long)mode);
  return 0;
}
"""
VIRTUAL_TERMINAL = 0x4  # ENABLE_VIRTUAL_TERMINAL_PROCESSING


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


def pane():
    """The rows the pane shows now, without what scrolled off it."""
    return subprocess.run(["tmux", "-L", SESSION, "capture-pane", "-p", "-e", "-t", SESSION],
                          check=True, capture_output=True, text=True).stdout.split("\n")


def plain(row):
    return re.sub(r"\x1b\[[0-9;]*m", "", row)


def reader(folder):
    """The full-screen reader drawn through the console API on a buffer of its own: the top line,
    the list beside the poem and the help line in their rows, hits and the selection in colour,
    the cursor in the entry; Enter writes the poem to the redirected output in GBK."""
    def rows():
        return [plain(row) for row in pane()]

    wait_for("the reader's first screen", lambda: rows()[0].startswith("查找：")
             and rows()[0].rstrip().endswith("共 3 首") and rows()[49].startswith("↑↓ 选择")
             and rows()[1].startswith("> 【静夜思】李白") and "│【静夜思】李白" in rows()[1],
             seconds=60)
    # Down and Up move the selection; Ctrl-T changes the mode, shown on the top line.
    keys("Down")
    wait_for("the second poem selected", lambda: rows()[2].startswith("> 【")
             and rows()[1].startswith("  【"))
    keys("Up")
    wait_for("the first poem selected again", lambda: rows()[1].startswith("> 【静夜思】"))
    keys("C-t")
    wait_for("the loose mode", lambda: "宽松  共 3 首" in rows()[0])
    keys("C-t", "C-t")
    wait_for("the exact mode again", lambda: "精确  共 3 首" in rows()[0])
    keys("明月")

    def found():
        # The console draws a frame a call at a time: the screen is read until all of it is in.
        shown, escaped = rows(), pane()
        return (shown[0].startswith("查找：明月") and shown[0].rstrip().endswith("共 1 首")
                and cursor() == 10
                and shown[1].startswith("> 【静夜思】李白  第一卷　五言绝句")
                and "2│【静夜思】李白" in shown[1]
                and shown[2].rstrip().endswith("│床前明月光，疑是地上霜。")
                and shown[3].rstrip().endswith("│举头望明月，低头思故乡。")
                # The hit and the selected row in colour.
                and re.search(r"\x1b\[[0-9;]*m明月\x1b\[", escaped[2]) is not None
                and escaped[1].startswith("\x1b["))
    wait_for("the poems with 明月, the hits marked", found)
    keys("Enter")
    wait_for("the reader's end", lambda: "EXIT=" in screen())
    assert "EXIT=0" in screen(), screen()
    with open(os.path.join(folder, "chosen.txt"), "rb") as f:
        chosen = f.read()
    assert chosen == "【静夜思】李白\r\n床前明月光，疑是地上霜。\r\n举头望明月，低头思故乡。\r\n".encode(
        "gbk"), chosen


def reader_leaves(folder, key, status):
    """Esc leaves the reader with status 1, Ctrl-C (which wine's console hands over as a control
    event) with 130; neither writes anything."""
    wait_for("the reader's first screen", lambda: plain(pane()[0]).startswith("查找："),
             seconds=60)
    keys(key)
    wait_for("the reader's end", lambda: "EXIT=" in screen())
    assert f"EXIT={status}" in screen(), screen()
    assert os.path.getsize(os.path.join(folder, "chosen.txt")) == 0


def modes_shown(count):
    """Waits for `count` modes printed by the probe and for the end of the commands; returns
    them."""
    wait_for(f"{count} console modes", lambda: len(re.findall(r"mode=(\d+)", screen())) == count
             and "EXIT=" in screen(), seconds=60)
    return [int(mode) for mode in re.findall(r"mode=(\d+)", screen())]


def console_modes(folder, env):
    """Under --color never the console is never asked to take ANSI escapes, under --color always
    it is while the program runs; either way it is left as it was found."""
    probe = os.path.join(folder, "mode.exe")
    source = os.path.join(folder, "mode.c")
    with open(source, "w") as f:
        f.write(MODE_PROBE)
    subprocess.run(["x86_64-w64-mingw32-gcc-posix", "-o", probe, source], check=True)
    for color in ("never", "always"):
        # Before, while tessivar waits for an entry (started beside the probe), and after it.
        during = []
        session(folder, f"{env} wine cmd /c 'mode.exe & start /b tessivar.exe --color {color}"
                f" & mode.exe 4'", lambda: during.extend(modes_shown(2)))
        found, running = during
        if color == "never":
            assert running == found, f"--color never: mode {found:#x} became {running:#x}"
        else:
            assert running & VIRTUAL_TERMINAL, f"--color always: mode {running:#x} while running"
        after = []
        session(folder, f"{env} wine cmd /c 'mode.exe & tessivar.exe --color {color} <nul"
                f" & mode.exe'", lambda: after.extend(modes_shown(2)))
        assert after[0] == after[1], f"--color {color}: mode {after[0]:#x} became {after[1]:#x}"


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
        session(folder, wine + " -b >chosen.txt", lambda: reader(folder))
        for key, status in [("Escape", 1), ("C-c", 130)]:
            session(folder, wine + " -b >chosen.txt",
                    lambda: reader_leaves(folder, key, status))
        print("ok   the full-screen reader under wine: its screen in place, moving, the modes, a "
              "poem chosen, Esc, Ctrl-C")
        shutil.copy(exe, os.path.join(folder, "tessivar.exe"))
        console_modes(folder, f"LOCPATH='{locales}' LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8")
        print("ok   the Windows console under wine: virtual-terminal processing only for colours, "
              "the mode put back at the end")
    return 0


if __name__ == "__main__":
    sys.exit(main())
