#!/usr/bin/env python3
"""Drives tessivar in a real terminal (tmux) with keys, and checks what the screen shows.

usage: run.py BINARY

An entry typed with a mistake and mended with the arrows and Backspace over a CJK character;
the cursor's column after double-width text, at both prompts; an earlier entry recalled with Up;
the continue question answered; Tab completing no file name; Ctrl-D ending the program cleanly.
"""
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from cases import POEMS  # noqa: E402

SESSION = f"tessivar-{os.getpid()}"


def tmux(*args):
    return subprocess.run(["tmux", "-L", SESSION, *args], check=True, capture_output=True,
                          text=True).stdout


def screen(escapes=False):
    return tmux("capture-pane", "-p", *(["-e"] if escapes else []), "-t", SESSION, "-S", "-200")


def cursor():
    return int(tmux("display", "-p", "-t", SESSION, "#{cursor_x}"))


def wait_for(what, test, seconds=20):
    deadline = time.time() + seconds
    while time.time() < deadline:
        if test():
            return
        time.sleep(0.05)
    raise AssertionError(f"{what}; the screen shows:\n{screen()}")


def keys(*names):
    tmux("send-keys", "-t", SESSION, *names)


def last_line():
    lines = [line for line in screen().split("\n") if line.strip()]
    return lines[-1] if lines else ""


def session(folder, program, test):
    """Runs `program` (a shell command) in `folder` in a fresh tmux session, and `test` against
    it."""
    command = f"cd '{folder}' && {program}; echo EXIT=$?; sleep 60"
    # The server of the session before may still be going away.
    for attempt in range(50):
        try:
            tmux("-u", "-f", "/dev/null", "new-session", "-d", "-s", SESSION, "-x", "100", "-y",
                 "50", command)
            break
        except subprocess.CalledProcessError:
            if attempt == 49:
                raise
            time.sleep(0.1)
    try:
        test()
    finally:
        subprocess.run(["tmux", "-L", SESSION, "kill-server"], capture_output=True)


def colours(wanted):
    """At a terminal, found text is marked in colour under --color auto, unless NO_COLOR is set
    and not empty."""
    def test():
        wait_for("the query prompt", lambda: last_line() == ">>>")
        keys("明月", "Enter")
        wait_for("the hits", lambda: screen().count("明月") >= 4 and last_line() == ">>>")
        shown = screen(escapes=True)
        hit = shown[shown.index("床前"):shown.index("光，疑")]
        assert ("\x1b[" in hit) == wanted, f"the hit line shows as {hit!r}"
        assert "\x1b[" not in shown[:shown.index("床前")].replace("\x1b[0m", ""), shown[:200]
    return test


def typed_chinese():
    """Chinese typed at the prompt reaches the search, whatever the locale says."""
    wait_for("the query prompt", lambda: last_line() == ">>>")
    keys("明月", "Enter")
    wait_for("the hits", lambda: screen().count("床前明月光") >= 2 and last_line() == ">>>")


def main():
    binary = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as folder:
        # The tester's own configuration file stays out of the program's runs.
        os.environ.pop("TESSIVAR_CONFIG", None)
        os.environ["XDG_CONFIG_HOME"] = os.path.join(folder, "no-configuration")
        with open(os.path.join(folder, "Tessivar.txt"), "wb") as f:
            f.write(POEMS.replace("\n", "\r\n").encode("gbk"))
        session(folder, f"LC_ALL=C.UTF-8 '{binary}'", run)
        print("ok   line editing, history and wide characters in a terminal")
        session(folder, f"LC_ALL=C.UTF-8 '{binary}'", colours(True))
        session(folder, f"NO_COLOR=1 LC_ALL=C.UTF-8 '{binary}'", colours(False))
        # An empty NO_COLOR counts as unset.
        session(folder, f"NO_COLOR= LC_ALL=C.UTF-8 '{binary}'", colours(True))
        print("ok   found text marked in colour at a terminal, not with NO_COLOR set and not empty")
        # The C locale is plain ASCII; the line editor must still take Chinese keys.
        session(folder, f"env -u LANG -u LC_CTYPE LC_ALL=C '{binary}'", typed_chinese)
        print("ok   Chinese typed in the C locale")
    return 0


def run():
    wait_for("the query prompt", lambda: last_line() == ">>>")

    # 明日光, then Left, Backspace over 日 and 月 in its place: 明月光.
    keys("明日光")
    wait_for("the typed entry", lambda: last_line() == ">>> 明日光")
    assert cursor() == 4 + 3 * 2, f"cursor at {cursor()} after three wide characters"
    keys("Left", "BSpace")
    wait_for("日 erased", lambda: last_line() == ">>> 明光")
    assert cursor() == 4 + 2, f"cursor at {cursor()} after 明"
    keys("月", "Enter")
    wait_for("the hit for 明月光", lambda: "床前明月光，疑是地上霜。" in screen()
             and last_line() == ">>>")

    # Up recalls the entry; edit it down to 一, which has three hits.
    keys("Up")
    wait_for("the recalled entry", lambda: last_line() == ">>> 明月光")
    keys("C-u", "一", "Enter")
    question = "直接【回车】继续，其他键退出 >>>"
    wait_for("the continue question", lambda: last_line() == question)
    assert cursor() == 33, f"cursor at {cursor()} after the continue question"
    keys("Enter")
    wait_for("the third hit", lambda: "两岸猿声啼不住，轻舟已过万重山。" in screen()
             and last_line() == ">>>")

    # The answer to the continue question is not in the history: Up gives 一, then 明月光.
    keys("Up")
    wait_for("the last entry recalled", lambda: last_line() == ">>> 一")
    keys("Up")
    wait_for("the entry before it recalled", lambda: last_line() == ">>> 明月光")
    # Tab completes no file name (Tessivar.txt is in the working directory).
    keys("C-u", "Tess", "Tab", "Tab")
    time.sleep(0.3)
    assert last_line() == ">>> Tess", f"Tab changed the entry: {last_line()!r}"
    assert "Tessivar.txt" not in screen(), "Tab listed the working directory"
    keys("C-u", "C-d")
    wait_for("a clean exit", lambda: "EXIT=0" in screen())
    # libedit shows the Ctrl-D as ^D; the program then ends the line and exits with status 0.
    lines = screen().rstrip("\n").split("\n")
    assert lines[-1] == "EXIT=0" and lines[-2] in (">>>", ">>> ^D"), "\n".join(lines[-3:])


if __name__ == "__main__":
    sys.exit(main())
