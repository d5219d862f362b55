#!/usr/bin/env python3
"""Drives the Windows build's full-screen reader (tessivar.exe -b) under wine in a real terminal
(tmux), through the Windows console (CONIN$, CONOUT$).

usage: browse_windows.py TESSIVAR.EXE LOCALE_FOLDER

Wine runs with LANG and LC_ALL set to zh_CN.UTF-8, compiled into LOCALE_FOLDER: the ANSI code
page is then 936 and the terminal UTF-8. WINEPREFIX and the rest of wine's environment come from
the caller. On browse.py's anthology: an entry typed in Chinese and Enter, with the poem on
standard output in GBK with lines ending CR LF, as the dialogue writes a file there; Enter on the
empty entry (the first poem); Esc (status 1, nothing written); no console (status 2).

What wine's console can't show is left out. Wine 8's console garbles a frame of the reader's
size written at once (a probe that writes 29 rows of text and cursor moves in one WriteConsoleW
shows the sequences' own characters on the screen, which the same rows written in small pieces
do not), so the screen is not read back: the list, the poem, the layouts and the modes are
browse.py's on Linux, where the drawing code is the same. Wine passes no change of the
terminal's size on (no WINDOW_BUFFER_SIZE_EVENT when tmux resizes the window), takes Ctrl-C from
the terminal as a signal and ends the program itself, ends it as wine does on a SIGTERM, and has
no job control for Ctrl-Z: none of those statuses would be the program's. The program runs under
`cmd /c` with its output redirected there: wine's console takes its size from wine's own
standard output, and is 0 × 0 when that is a file.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browse import (JINGYESI, LONG, POEMS, end_session, keys, pane, read_bytes,  # noqa: E402
                    rows, session, typed, wait_for)

# Wine needs a few seconds to start.
START = 90


def run_exe(folder, env):
    """Starts the reader in a fresh session, its standard output to the file out; once it ends,
    its status goes to the file status (wine's console leaves the screen as it was, so that
    nothing printed after it shows). Returns when the reader has taken the console (the
    alternate screen is on)."""
    end_session()
    for name in ("out", "status"):
        if os.path.exists(os.path.join(folder, name)):
            os.remove(os.path.join(folder, name))
    session(f"cd '{folder}' && {env} wine cmd /c 'tessivar.exe -b Tessivar.txt >out'; "
            f"echo $? >status; sleep 60", 100, 30)
    wait_for("the reader's screen", lambda: pane("alternate_on") == 1, seconds=START)


def leave(key, folder):
    """Sends `key` until the reader ends (a key that comes before the search has listed
    anything does nothing), at most for a while; returns its status."""
    status = os.path.join(folder, "status")
    for _ in range(30):
        keys(key)
        deadline = time.time() + 2
        while time.time() < deadline:
            if os.path.exists(status) and read_bytes(status).strip():
                return int(read_bytes(status))
            time.sleep(0.1)
    raise AssertionError(f"{key} did not end the reader:\n" + "\n".join(rows()))


def ways_out(folder, env):
    # The entry typed in Chinese reaches the search: 长歌 lists only 【长歌】, whole on Enter.
    for entry, key, status, poem in [("长歌", "Enter", 0, ["【长歌】无名氏"] + LONG),
                                     ("", "Enter", 0, JINGYESI),
                                     ("明月", "Escape", 1, None)]:
        run_exe(folder, env)
        if entry:
            typed(entry)
            # The screen can't be read to see the list change; the search of five poems takes
            # milliseconds.
            time.sleep(1)
        ended = leave(key, folder)
        assert ended == status, f"{key}: status {ended}, not {status}"
        out = read_bytes(os.path.join(folder, "out"))
        if poem is None:
            assert out == b"", f"{key} wrote {out!r}"
        else:
            assert out.rstrip(b"\r\n") == "\r\n".join(poem).encode("gbk"), out[-200:]
        end_session()
    print("ok   the reader under wine: Enter writes the poem (GBK, CR LF), Esc nothing")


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
            ways_out(folder, env)
            no_console(folder, env)
        finally:
            end_session()
    return 0


if __name__ == "__main__":
    sys.exit(main())
