#!/usr/bin/env python3
"""Drives the Windows build's full-screen reader (tessivar.exe -b) under wine in a real terminal
(tmux), through the Windows console (CONIN$, CONOUT$), and checks what the screen shows.

usage: browse_windows.py TESSIVAR.EXE LOCALE_FOLDER

Wine runs with LANG and LC_ALL set to zh_CN.UTF-8, compiled into LOCALE_FOLDER: the ANSI code
page is then 936 and the terminal UTF-8. WINEPREFIX and the rest of wine's environment come from
the caller. The anthology and the checks are browse.py's: the screen as the reader types, moves,
scrolls and switches modes; the stacked layout in a narrow window; Enter with the poem on
standard output (GBK, lines ending CR LF, as the dialogue writes a file there); Esc; no console.
Wine's console can't show the rest: it passes no change of the terminal's size on to the program
(no WINDOW_BUFFER_SIZE_EVENT comes when tmux resizes the window), so the narrow layout is drawn
from the start rather than after a resize; it takes Ctrl-C from the terminal as a signal and ends
the program itself, and a SIGTERM sent to wine ends it as wine does, so neither status is the
program's; it has no job control for Ctrl-Z.
"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browse import (ALL, JINGYESI, LONG, POEMS, Screen, end_session, keys,  # noqa: E402
                    marked, read_bytes, reversed_rows, rows, session, settled, shows, typed,
                    wait_for)

# Wine needs a few seconds to start.
START = 90


def run_exe(folder, env, columns=100, lines=30):
    end_session()
    session(f"cd '{folder}' && {env} wine tessivar.exe -b Tessivar.txt >out 2>err; "
            f"echo EXIT=$?; sleep 60", columns, lines)
    wait_for("the reader", lambda: Screen().ready("", count=len(ALL)), seconds=START)


def ended(status):
    wait_for("the reader's end", lambda: any(row.startswith("EXIT=") for row in rows()))
    shown = "\n".join(rows())
    assert f"EXIT={status}\n" in shown + "\n", shown


def browse(folder, env):
    run_exe(folder, env)
    s = Screen()
    assert s.divider in (39, 40, 41), f"the divider is at column {s.divider}, not 40 of 100"
    for (title, heading), row in zip(ALL, s.list):
        assert shows(row, title, heading, selected=title == ALL[0][0], columns=s.divider), row
    typed("明月")
    s = settled("明月", count=2)
    assert shows(s.list[0], *ALL[0], 2, True, s.divider), s.list[0]
    assert shows(s.list[1], *ALL[3], 1, False, s.divider), s.list[1]
    assert s.text()[:3] == JINGYESI, s.text()
    assert reversed_rows() == [0], f"reverse video on rows {reversed_rows()}"
    assert marked("床前明月光，疑是地上霜。"), "the hit is not marked"
    keys("Down")
    wait_for("长歌 selected", lambda: Screen().text()[:2] == ["【长歌】无名氏", LONG[0]])
    keys("Tab", "NPage")
    wait_for("the poem scrolled", lambda: Screen().text()[:1] != ["【长歌】无名氏"])
    keys("NPage", "NPage", "NPage")
    wait_for("the poem's end", lambda: LONG[-1] in Screen().text())
    keys("Tab", "Up")
    wait_for("the list moved again", lambda: Screen().text()[:1] == JINGYESI[:1])
    keys("BSpace", "BSpace")
    typed("jys")
    settled("jys", "精确", 0)
    for mode in ["宽松", "模糊", "精确"]:
        keys("C-t")
        s = settled("jys", mode)
        assert mode == "精确" or s.list[0].startswith("> 【静夜思】李白"), f"{mode}: {s.list[:2]}"
    keys("BSpace", "BSpace", "BSpace")
    typed("明月")
    settled("明月", count=2)
    keys("Down")
    wait_for("长歌 selected", lambda: Screen().text()[:1] == ["【长歌】无名氏"])
    keys("Enter")
    ended(0)
    out = read_bytes(os.path.join(folder, "out"))
    expected = "\r\n".join(["【长歌】无名氏"] + LONG).encode("gbk")
    assert out.rstrip(b"\r\n") == expected, out[-200:]
    end_session()
    print("ok   the reader under wine: typing, moving, scrolling, modes, Enter (GBK, CR LF)")


def narrow(folder, env):
    run_exe(folder, env, 60, 20)
    typed("明月")
    s = settled("明月", count=2, also=lambda s: s.rule is not None)
    assert not any("│" in row for row in s.rows), "\n".join(s.rows)
    assert s.list[0].startswith("> 【静夜思】李白"), s.list
    assert s.text()[:3] == JINGYESI, s.text()
    keys("Escape")
    ended(1)
    assert read_bytes(os.path.join(folder, "out")) == b"", "Esc wrote on standard output"
    end_session()
    print("ok   the reader under wine: the stacked layout at 60 columns, Esc")


def no_console(folder, env):
    """Without a terminal wine makes no console: a message, status 2."""
    done = subprocess.run(f"{env} wine tessivar.exe -b Tessivar.txt", shell=True, cwd=folder,
                          stdin=subprocess.DEVNULL, capture_output=True, start_new_session=True,
                          timeout=START)
    assert done.returncode == 2, done.returncode
    assert done.stdout == b"", done.stdout
    assert done.stderr.strip(), "no message on standard error"
    print("ok   the reader under wine without a console: a message, status 2")


def main():
    exe, locales = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    env = f"LOCPATH='{locales}' LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8"
    with tempfile.TemporaryDirectory() as folder:
        with open(os.path.join(folder, "Tessivar.txt"), "wb") as f:
            f.write(POEMS.replace("\n", "\r\n").encode("gbk"))
        shutil.copy(exe, os.path.join(folder, "tessivar.exe"))
        try:
            browse(folder, env)
            narrow(folder, env)
            no_console(folder, env)
        finally:
            end_session()
    return 0


if __name__ == "__main__":
    sys.exit(main())
