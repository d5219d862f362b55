#!/usr/bin/env python3
"""Drives tessivar in a real terminal (tmux) with keys, and checks what the screen shows.

usage: run.py BINARY

An entry typed with a mistake and mended with the arrows and Backspace over a CJK character;
the cursor's column after double-width text, at both prompts; an earlier entry recalled with Up;
the continue question answered; Tab completing no file name; Ctrl-D ending the program cleanly.
With --history, entries recalled in a later run, from a file of the reader's own; none kept
without it.
"""
import fcntl
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from cases import CONTROLLED, POEMS  # noqa: E402
from tmux_session import new_session  # noqa: E402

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
    new_session(SESSION, 100, 50, command)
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


def untitled():
    """A title line that holds ESC ] 0 ; PWNED BEL leaves the window's title as it was, and it
    and ESC [ 31 m in a verse show as text (tests/terminal/controls.py has their bytes)."""
    title = tmux("display", "-p", "-t", SESSION, "#{pane_title}")
    wait_for("the query prompt", lambda: last_line() == ">>>")
    keys("明月", "Enter")
    wait_for("the hit", lambda: "床前\\e[31m明月光\\x7F" in screen() and last_line() == ">>>")
    assert "【静夜思\\e]0;PWNED\\x07】李白" in screen(), screen()
    assert screen().startswith("序\\e]0;PWNED\\x07言\n"), screen()
    now = tmux("display", "-p", "-t", SESSION, "#{pane_title}")
    assert now == title and "PWNED" not in now, f"the title is {now!r}, not {title!r}"


def typed_chinese():
    """Chinese typed at the prompt reaches the search, whatever the locale says."""
    wait_for("the query prompt", lambda: last_line() == ">>>")
    keys("明月", "Enter")
    wait_for("the hits", lambda: screen().count("床前明月光") >= 2 and last_line() == ">>>")


def entries_typed(screens):
    """Two entries, the second with three hits, the continue question answered with another key
    (not an entry), and Ctrl-D; the screen at the end goes into `screens`."""
    def test():
        wait_for("the query prompt", lambda: last_line() == ">>>")
        # Up recalls nothing of earlier runs.
        keys("Up")
        time.sleep(0.3)
        assert last_line() == ">>>", f"Up recalled {last_line()!r}"
        keys("明月光", "Enter")
        wait_for("the hit for 明月光", lambda: screen().count("床前明月光") == 1
                 and last_line() == ">>>")
        keys("一", "Enter")
        wait_for("the continue question", lambda: last_line() == "直接【回车】继续，其他键退出 >>>")
        keys("n", "Enter")
        wait_for("the query prompt again", lambda: last_line() == ">>>")
        keys("C-d")
        wait_for("a clean exit", lambda: "EXIT=0" in screen())
        screens.append(screen())
    return test


def recalled(earlier, then):
    """Up recalls `earlier` (the newest first); `then` is typed as a new entry."""
    def test():
        wait_for("the query prompt", lambda: last_line() == ">>>")
        for entry in earlier:
            keys("Up")
            wait_for(f"{entry} recalled", lambda: last_line() == f">>> {entry}")
        keys("C-u", then, "Enter")
        wait_for("the prompt after the new entry",
                 lambda: screen().count(">>>") == 2 and last_line() == ">>>")
        keys("C-d")
        wait_for("a clean exit", lambda: "EXIT=0" in screen())
    return test


def passed_over(recall):
    """The dialogue goes on though the history file can't be used; Up recalls `recall` (entries
    read before the file turned out unwritable), then the entry typed in this run."""
    def test():
        wait_for("the query prompt", lambda: last_line() == ">>>")
        keys("明月光", "Enter")
        wait_for("the hit for 明月光", lambda: "床前明月光，疑是地上霜。" in screen()
                 and last_line() == ">>>")
        keys("一", "Enter")
        wait_for("the continue question", lambda: last_line() == "直接【回车】继续，其他键退出 >>>")
        keys("n", "Enter")
        wait_for("the query prompt again", lambda: last_line() == ">>>")
        for entry in ["一", "明月光"] + recall:
            keys("Up")
            wait_for(f"{entry} recalled", lambda: last_line() == f">>> {entry}")
        keys("C-u", "C-d")
        wait_for("a clean exit", lambda: "EXIT=0" in screen())
    return test


def mode(path):
    return oct(os.stat(path).st_mode & 0o7777)


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def history(folder, binary):
    """--history, on the command line or in the configuration file, keeps the query prompt's
    entries in $XDG_STATE_HOME/tessivar/history; without it nothing is kept or read."""
    state = os.path.join(folder, "state")
    kept = os.path.join(state, "tessivar", "history")
    run_in = f"LC_ALL=C.UTF-8 XDG_STATE_HOME='{state}' '{binary}'"
    with_history = []
    session(folder, run_in + " --history", entries_typed(with_history))
    # The answer to the continue question is no entry.
    assert read(kept) == "明月光\n一\n", read(kept)
    assert mode(kept) == "0o600", mode(kept)
    assert mode(os.path.dirname(kept)) == mode(state) == "0o700", (mode(kept), mode(state))

    # Asked for in the configuration file instead.
    config = os.path.join(folder, "configured")
    os.makedirs(os.path.join(config, "tessivar"))
    with open(os.path.join(config, "tessivar", "config"), "w") as f:
        f.write("--history\n")
    session(folder, f"XDG_CONFIG_HOME='{config}' {run_in}", recalled(["一", "明月光"], "床前"))
    assert read(kept) == "明月光\n一\n床前\n", read(kept)

    # Without --history: a fresh place stays empty, and the screen is the same; the file that
    # is there is neither read nor written.
    home, fresh = os.path.join(folder, "home"), os.path.join(folder, "fresh")
    os.mkdir(home)
    without = []
    session(folder, f"HOME='{home}' LC_ALL=C.UTF-8 XDG_STATE_HOME='{fresh}' '{binary}'",
            entries_typed(without))
    assert not os.path.exists(fresh) and os.listdir(home) == [], os.listdir(home)
    assert without == with_history, f"{without[0]}\n----\n{with_history[0]}"
    session(folder, run_in, entries_typed([]))
    assert read(kept) == "明月光\n一\n床前\n", read(kept)
    print("ok   --history keeps entries between runs, its file 0600 in a folder 0700")

    # The file keeps the last 1,000 entries: 1,200 before, one more after.
    capped = os.path.join(folder, "capped")
    os.makedirs(os.path.join(capped, "tessivar"))
    many = [f"第{k}条" for k in range(1, 1201)]
    with open(os.path.join(capped, "tessivar", "history"), "w", encoding="utf-8") as f:
        f.write("".join(entry + "\n" for entry in many))
    session(folder, f"LC_ALL=C.UTF-8 XDG_STATE_HOME='{capped}' '{binary}' --history",
            recalled(["第1200条", "第1199条"], "新"))
    kept_lines = read(os.path.join(capped, "tessivar", "history")).split("\n")
    assert kept_lines == many[201:] + ["新", ""], (len(kept_lines), kept_lines[:2])
    print("ok   --history keeps the last 1,000 entries")

    # An entry that is no text in the locale's character set (typed at a GBK terminal: 明月) is
    # left out, and the entries older than it are still recalled.
    mixed = os.path.join(folder, "mixed")
    os.makedirs(os.path.join(mixed, "tessivar"))
    with open(os.path.join(mixed, "tessivar", "history"), "wb") as f:
        f.write("一\n".encode() + "明月".encode("gbk") + "\n床前\n".encode())
    session(folder, f"LC_ALL=C.UTF-8 XDG_STATE_HOME='{mixed}' '{binary}' --history",
            recalled(["床前", "一"], "新"))
    print("ok   --history passes over an entry in another character set, not those before it")

    # A history that can't be used: one warning on standard error, and the dialogue goes on.
    broken = os.path.join(folder, "broken")
    os.makedirs(os.path.join(broken, "folder", "tessivar", "history"))
    with open(os.path.join(broken, "file"), "w") as f:
        f.write("x")
    unreadable = os.path.join(broken, "folder", "tessivar", "history")
    unwritable = os.path.join(broken, "file", "tessivar", "history")
    cases = [(os.path.join(broken, "folder"), [], f"tessivar：读不了历史文件 {unreadable}，没有用它。"),
             (os.path.join(broken, "file"), [], f"tessivar：写不了历史文件 {unwritable}，"
              "输入的查询不再记下。")]
    if os.geteuid() != 0:  # root writes any file
        os.makedirs(os.path.join(broken, "readonly", "tessivar"))
        readonly = os.path.join(broken, "readonly", "tessivar", "history")
        with open(readonly, "w") as f:
            f.write("早\n")
        os.chmod(readonly, 0o400)
        cases.append((os.path.join(broken, "readonly"), ["早"],
                      f"tessivar：写不了历史文件 {readonly}，输入的查询不再记下。"))
    for place, recall, warning in cases:
        error = os.path.join(broken, "error")
        session(folder, f"LC_ALL=C.UTF-8 XDG_STATE_HOME='{place}' '{binary}' --history "
                f"2>'{error}'", passed_over(recall))
        assert read(error) == warning + "\n", read(error)
    # A folder that takes no new file, holding a history the user may write: the entries are
    # still kept, and one warning says that the file grows past 1,000. Root writes in any
    # folder: there the program runs as nobody, from a copy in the test's folder.
    uncut = os.path.join(broken, "uncut")
    held = os.path.join(uncut, "tessivar", "history")
    os.makedirs(os.path.dirname(held))
    full = [f"第{k}条" for k in range(1, 1001)]
    with open(held, "w", encoding="utf-8") as f:
        f.write("".join(entry + "\n" for entry in full))
    os.chmod(held, 0o600)
    run_as = f"'{binary}'"
    if os.geteuid() == 0:
        nobody = 65534
        for place in (folder, broken):
            os.chmod(place, 0o755)
        for place in (uncut, os.path.dirname(held), held):
            os.chown(place, nobody, nobody)
        run_as = os.path.join(folder, "tessivar")
        shutil.copy(binary, run_as)
        run_as = f"setpriv --reuid={nobody} --regid={nobody} --clear-groups '{run_as}'"
    os.chmod(os.path.dirname(held), 0o500)
    error = os.path.join(broken, "error")
    session(folder, f"LC_ALL=C.UTF-8 XDG_STATE_HOME='{uncut}' {run_as} --history 2>'{error}'",
            passed_over(["第1000条"]))
    os.chmod(os.path.dirname(held), 0o700)
    assert read(error) == (f"tessivar：截短不了历史文件 {held}（它所在的文件夹里建不了新文件），"
                           "记下的查询会超过 1000 条。\n"), read(error)
    assert read(held) == "".join(entry + "\n" for entry in full + ["明月光", "一"]), read(held)[-40:]
    print("ok   a history that can't be cut back: kept, with one warning")
    # A history whose lock another run holds and doesn't let go (stopped, say): the entries are
    # appended without it after a short wait, with one warning.
    locked = os.path.join(broken, "locked")
    held = os.path.join(locked, "tessivar", "history")
    os.makedirs(os.path.dirname(held))
    with open(held, "w", encoding="utf-8") as f:
        f.write("早\n")
    with open(held, "rb") as other:
        fcntl.flock(other, fcntl.LOCK_EX)
        session(folder, f"LC_ALL=C.UTF-8 XDG_STATE_HOME='{locked}' '{binary}' --history "
                f"2>'{error}'", passed_over(["早"]))
    assert read(error) == (f"tessivar：锁不上历史文件 {held}（另一个 tessivar 锁着它不放），"
                           "输入的查询不加锁照样记下。\n"), read(error)
    assert read(held) == "早\n明月光\n一\n", read(held)
    print("ok   a history locked by another run: written without the lock, with one warning")
    # A relative HOME, with no XDG_STATE_HOME, names no place: nothing is made where the program
    # runs.
    error = os.path.join(broken, "error")
    session(broken, f"env -u XDG_STATE_HOME HOME=home LC_ALL=C.UTF-8 '{binary}' --history "
            f"'{folder}/Tessivar.txt' 2>'{error}'", passed_over([]))
    assert not os.path.exists(os.path.join(broken, "home")), os.listdir(broken)
    assert read(error) == ("tessivar：不知道历史文件该放在哪里（HOME 没有设，或者不是绝对路径），"
                           "输入的查询不会记下。\n"), read(error)
    print("ok   a history file that can't be used: one warning, and the dialogue goes on")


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
        with open(os.path.join(folder, "controlled.txt"), "wb") as f:
            f.write(CONTROLLED.replace("\n", "\r\n").encode("gbk"))
        session(folder, f"LC_ALL=C.UTF-8 '{binary}' --color=never controlled.txt", untitled)
        print("ok   the anthology's control characters shown as text: the window keeps its title")
        # The C locale is plain ASCII; the line editor must still take Chinese keys.
        session(folder, f"env -u LANG -u LC_CTYPE LC_ALL=C '{binary}'", typed_chinese)
        print("ok   Chinese typed in the C locale")
        history(folder, binary)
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
