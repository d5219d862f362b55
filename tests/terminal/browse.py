#!/usr/bin/env python3
"""Drives the full-screen reader (tessivar -b) in a real terminal (tmux) and checks what it shows.

usage: browse.py BINARY [LOCALE_FOLDER]

On a small anthology of five poems in two sections (a title that holds 【】 inside, a title line with
a tab and □, a poem longer than the screen): the top line, the list and the poem side by side at
100 columns; the entry edited with the arrows, Home, End, Backspace, Delete, Ctrl-W and Ctrl-U, the
cursor after double-width text; Up and Down moving the selection and the poem with it, a poem
opened at its first hit; Tab, PgUp and PgDn scrolling the poem; Ctrl-T cycling the modes, each
searching anew; the stacked layout at 60 columns; the hits in colour, and in bold with NO_COLOR.
Every way out (Enter with the poem on standard output, in UTF-8 and in GBK by the locale; Esc;
Ctrl-C; SIGTERM; SIGUSR1 and SIGALRM) with its exit status, the normal screen back and the
terminal's modes as they were; Enter with standard output a pipe whose reader has gone;
Ctrl-Z and fg, the reader started by bash, by a script and by sh -c;
a dumb terminal (TERM dumb, empty or not set); no terminal at all. LOCALE_FOLDER holds zh_CN.GBK
(made there by localedef when it is missing); without it the locale is made in a scratch folder.
"""
import os
import re
import signal
import subprocess
import sys
import tempfile
import time
import unicodedata

from tmux_session import new_session

SERVER = f"tessivar-browse-{os.getpid()}"
HELP = "↑↓ 选择  PgUp/PgDn 翻页  Tab 看诗  Ctrl-T 模式  Enter 输出  Esc 退出"
MODES = ["精确", "宽松", "模糊"]

LONG = [f"长歌{n:02d}句，青山隐隐水迢迢。" for n in range(1, 45)] + ["长歌45句，明月照我还。"]
POEMS = """全屏阅读测试
第一卷　五言绝句
【静夜思】李白
床前明月光，疑是地上霜。
举头望明月，低头思故乡。

【秋浦歌【其十五】】李白
白发三千丈，缘愁似个长。
不知明镜里，何处得秋霜。

【缺题□□】无名氏\t一作佚名
残碑□字，\t风雨侵之。

第二卷　杂曲
【长歌】无名氏
""" + "\n".join(LONG) + """

【登鹳雀楼】王之涣
白日依山尽，黄河入海流。
欲穷千里目，更上一层楼。
"""
JINGYESI = ["【静夜思】李白", "床前明月光，疑是地上霜。", "举头望明月，低头思故乡。"]
# The list of an empty entry: every titled poem in file order, title line and heading.
ALL = [("【静夜思】李白", "第一卷　五言绝句"), ("【秋浦歌【其十五】】李白", "第一卷　五言绝句"),
       ("【缺题□□】无名氏 一作佚名", "第一卷　五言绝句"), ("【长歌】无名氏", "第二卷　杂曲"),
       ("【登鹳雀楼】王之涣", "第二卷　杂曲")]


def tmux(*args):
    return subprocess.run(["tmux", "-L", SERVER, *args], check=True, capture_output=True,
                          text=True).stdout


def rows(escapes=False):
    """The visible screen, one string a row."""
    shown = tmux("capture-pane", "-p", *(["-e"] if escapes else []), "-t", SERVER)
    return shown.rstrip("\n").split("\n")


def pane(what):
    """A tmux format variable of the pane (cursor_x, alternate_on, ...) as a number."""
    return int(tmux("display", "-p", "-t", SERVER, "#{" + what + "}"))


def wait_for(what, test, seconds=20):
    deadline = time.time() + seconds
    while time.time() < deadline:
        if test():
            return
        time.sleep(0.05)
    what = what() if callable(what) else what
    raise AssertionError(f"{what}; the screen shows:\n" + "\n".join(rows()))


def last_row():
    """The screen's last row that is not blank, without its blanks; "" for a blank screen."""
    shown = [row.strip() for row in rows() if row.strip()]
    return shown[-1] if shown else ""


def keys(*names):
    tmux("send-keys", "-t", SERVER, *names)


def typed(text):
    tmux("send-keys", "-l", "-t", SERVER, text)


def width(text):
    """Columns of `text` in the terminal: 2 for wide characters, 1 for the rest (East Asian
    Ambiguous ones among them)."""
    return sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in text)


class Screen:
    """The reader's screen read back: the top line, the panes and the help line."""

    TOP = re.compile(r"^查找：(.*?)\s*(精确|宽松|模糊)\s*共 (\d+) 首\s*(…?)\s*$")

    def __init__(self):
        self.rows = rows()
        top = self.TOP.match(self.rows[0])
        self.entry, self.mode, self.count, self.running = (
            (top[1], top[2], int(top[3]), top[4] == "…") if top else (None, None, None, None))
        self.help = self.rows[-1].strip() if len(self.rows) > 1 else ""
        middle = self.rows[1:-1]
        self.divider = self.rule = None
        if middle and all("│" in row for row in middle):
            # Side by side: the list, a column of │, the poem.
            columns = {width(row[:row.index("│")]) for row in middle}
            self.divider = columns.pop() if len(columns) == 1 else columns
            self.list = [row[:row.index("│")].rstrip() for row in middle]
            self.poem = [row[row.index("│") + 1:].strip() for row in middle]
        else:
            # Stacked: the list, a row of ─, the poem.
            rules = [k for k, row in enumerate(middle) if row.strip() and set(row.strip()) == {"─"}]
            self.rule = rules[0] if len(rules) == 1 else None
            cut = self.rule if self.rule is not None else len(middle)
            self.list = [row.rstrip() for row in middle[:cut]]
            self.poem = [row.strip() for row in middle[cut + 1:]]
        self.selected = [row for row in self.list if row.startswith("> ")]

    def ready(self, entry, mode="精确", count=None):
        """The search for `entry` in `mode` has ended (with `count` poems, when given)."""
        return (self.entry == entry and self.mode == mode and self.running is False
                and (count is None or self.count == count))

    def text(self):
        """The poem pane's lines that are not empty."""
        return [line for line in self.poem if line]


def settled(entry, mode="精确", count=None, also=lambda s: True):
    """Waits for the screen of `entry` searched in `mode`, and returns it."""
    wait_for(f"the list of “{entry}” in {mode}",
             lambda: Screen().ready(entry, mode, count) and also(Screen()))
    return Screen()


def shows(row, title, heading, hits=None, selected=False, columns=40):
    """Whether a row of the list, `columns` wide, shows the poem: `> ` when selected, else two
    spaces; its title line (a tab as a space), two spaces and its heading, cut at the pane's edge
    (never inside a character) when too long; the number of hits at the right."""
    head = ("> " if selected else "  ") + title + "  " + heading
    if hits is not None:
        found = re.match(rf"^(.*?)\s+{hits}$", row)
        if not found:
            return False
        row = found[1]
        columns -= len(str(hits)) + 1
    row = row.rstrip()
    if width(head) <= columns:
        return row == head
    return head.startswith(row) and columns - 1 <= width(row) <= columns


def reversed_rows():
    """The rows of the list that are drawn in reverse video."""
    found = []
    for k, row in enumerate(rows(escapes=True)[1:-1]):
        at = row.find("【")
        params = ";".join(re.findall(r"\x1b\[([0-9;]*)m", row[:at if at >= 0 else 0]))
        if "7" in params.split(";"):
            found.append(k)
    return found


def marks(line):
    """The SGR parameters set inside `line`, shown whole on the screen: how its hits are
    marked."""
    for row in rows(escapes=True):
        plain, changes = "", []
        for piece in re.split(r"(\x1b\[[0-9;]*m)", row):
            if piece.startswith("\x1b"):
                changes.append((len(plain), piece[2:-1]))
            else:
                plain += piece
        at = plain.find(line)
        if at >= 0:
            return {param for where, params in changes if at < where < at + len(line)
                    for param in params.split(";")}
    raise AssertionError(f"{line} is not on the screen")


def marked(line):
    """Whether some of `line`, shown whole on the screen, is drawn in colour or bold."""
    return bool(marks(line) - {"0", ""})


# SGR's foreground colours (39, the default, is none).
COLOURS = {str(n) for n in [*range(30, 39), *range(90, 98)]}


def session(command, columns=100, lines=30):
    """Starts `command` (a shell command) in a fresh tmux server, the pane `columns` × `lines`."""
    # tmux measures characters by its own locale: CJK 2 columns, □ 1.
    new_session(SERVER, columns, lines, command, env=dict(os.environ, LC_ALL="C.UTF-8"))
    # Windows are sized by the session, never by a client, so resize-window holds.
    tmux("set-option", "-g", "window-size", "manual")


def end_session():
    subprocess.run(["tmux", "-L", SERVER, "kill-server"], capture_output=True)


def reader_pid():
    """The reader's process: the child of the pane's shell."""
    shell = pane("pane_pid")
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    stat = f.read()
            except OSError:
                continue
            if int(stat[stat.rindex(")") + 2:].split()[1]) == shell:
                return int(entry)
    raise AssertionError("the reader is not running")


def run_reader(folder, binary, args="", env="LC_ALL=C.UTF-8", then="stty -a"):
    """Starts the reader in a fresh session, standard output and error to files; once it ends
    the shell prints EXIT=status and runs `then`."""
    end_session()
    session(f"cd '{folder}' && echo BEFORE-THE-READER && {env} '{binary}' -b {args} "
            f"Tessivar.txt >out 2>err; echo EXIT=$?; {then}; sleep 60")


def restored(status, signalled=False):
    """The reader has ended with `status`, the normal screen is back with what was on it before,
    the cursor shows, and the terminal reads lines and echoes them again (stty -a). `signalled`:
    it was ended by a signal, which the shell names before the status."""
    wait_for("the reader's end", lambda: any(row.startswith("EXIT=") for row in rows()))
    shown = "\n".join(rows())
    assert f"EXIT={status}" in shown.splitlines(), shown
    assert pane("alternate_on") == 0, "the alternate screen is still on"
    assert pane("cursor_flag") == 1, "the cursor is still hidden"
    before = shown[:shown.index("\nEXIT=")]
    assert before == "BEFORE-THE-READER" or (
        signalled and before.startswith("BEFORE-THE-READER\nbash: ")), shown
    wait_for("stty -a", lambda: "min =" in tmux("capture-pane", "-p", "-J", "-t", SERVER))
    modes = tmux("capture-pane", "-p", "-J", "-t", SERVER).split()
    assert "icanon" in modes and "echo" in modes, "stty -a: " + " ".join(
        m for m in modes if m.endswith("icanon") or m.endswith("echo"))


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def browse(folder, binary):
    """The screen as the reader types, moves and switches, at 100 × 30 and at 60 × 20."""
    run_reader(folder, binary)
    s = settled("", count=len(ALL))
    assert s.help == HELP, s.help
    assert s.divider in (39, 40, 41), f"the divider is at column {s.divider}, not 40 of 100"
    for (title, heading), row in zip(ALL, s.list):
        assert shows(row, title, heading, selected=title == ALL[0][0], columns=s.divider), row
    assert s.list[len(ALL):] == [""] * (len(s.list) - len(ALL)), s.list
    assert s.text()[:3] == JINGYESI, s.text()
    assert (pane("cursor_x"), pane("cursor_y")) == (6, 0)

    # Editing: (keys, literal text, the entry after them, the cursor's column).
    for names, text, entry, column in [
            ((), "明x月", "明x月", 6 + 5),
            (("Left", "BSpace"), "", "明月", 6 + 2),
            (("End",), "", "明月", 6 + 4),
            (("Home", "DC"), "", "月", 6),
            ((), "明", "明月", 6 + 2),
            (("End",), " 故乡", "明月 故乡", 6 + 9),
            (("C-w",), "", "明月", None),
            (("C-u",), "", "", 6),
            ((), "明月", "明月", 6 + 4)]:
        if names:
            keys(*names)
        if text:
            typed(text)
        settled(entry)
        if column is not None:
            wait_for(lambda: f"after {names} {text}: the cursor at column {column} of the top "
                     f"line, not {pane('cursor_x')} of row {pane('cursor_y')}",
                     lambda: (pane("cursor_x"), pane("cursor_y")) == (column, 0))

    s = settled("明月", count=2)
    assert shows(s.list[0], *ALL[0], 2, True, s.divider), s.list[0]
    assert shows(s.list[1], *ALL[3], 1, False, s.divider), s.list[1]
    assert s.text()[:3] == JINGYESI, s.text()
    assert reversed_rows() == [0], f"reverse video on rows {reversed_rows()}"
    assert marks("床前明月光，疑是地上霜。") & COLOURS, "the hit is not in colour"

    # Down and Up move the selection, and the poem follows, opened where its hit is: 长歌's
    # last line, far below its first screenful, shown with the lines above it.
    keys("Down")
    wait_for("长歌 selected", lambda: Screen().selected[:1] == [Screen().list[1]]
             and LONG[-1] in Screen().text())
    shown = Screen().text()
    assert shown[0] != "【长歌】无名氏" and shown.index(LONG[-1]) >= 3, shown
    assert marked(LONG[-1]), "the hit at the poem's end is not marked"
    assert reversed_rows() == [1], f"reverse video on rows {reversed_rows()}"
    keys("Down")  # the last row: the selection stays
    time.sleep(0.2)
    assert Screen().selected == [Screen().list[1]], Screen().list
    keys("Up")
    wait_for("静夜思 selected again", lambda: Screen().list[0].startswith("> ")
             and Screen().text()[:1] == JINGYESI[:1])
    keys("C-n")
    wait_for("Ctrl-N moves down", lambda: LONG[-1] in Screen().text())

    # Tab, then PgUp scrolls the poem to its top, Down a line, PgDn a page; Tab back, and Up
    # moves the list.
    keys("Tab", "PPage")
    wait_for("the poem's top", lambda: Screen().text()[:1] == ["【长歌】无名氏"])
    keys("PPage")
    time.sleep(0.2)
    assert Screen().text()[:1] == ["【长歌】无名氏"], "PgUp at the top moved the poem"
    keys("Down")
    wait_for("the poem one line down", lambda: Screen().text()[:1] == [LONG[0]])
    keys("NPage")
    wait_for("the poem a page down", lambda: Screen().text()[:1] != [LONG[0]])
    first = LONG.index(Screen().text()[0])
    assert 10 <= first <= 29, f"PgDn showed {LONG[first]} first"
    assert Screen().selected and Screen().selected[0] == Screen().list[1], "PgDn moved the list"
    keys("NPage", "NPage", "NPage")
    wait_for("the poem's end", lambda: LONG[-1] in Screen().text())
    assert marked(LONG[-1]), "the hit at the poem's end is not marked"
    keys("Tab", "Up")
    wait_for("the list moved again", lambda: Screen().text()[:1] == JINGYESI[:1])

    # Ctrl-T: 精确 → 宽松 → 模糊 → 精确, each searching anew. jys is no text of the anthology
    # but the initials of 静夜思.
    keys("C-u")
    typed("jys")
    s = settled("jys", "精确", 0)
    assert any("没有找到“jys”。" in row for row in s.list), s.list
    for mode in ["宽松", "模糊"]:
        keys("C-t")
        s = settled("jys", mode)
        assert s.list[0].startswith("> 【静夜思】李白"), f"{mode}: {s.list[:2]}"
    keys("C-t")
    s = settled("jys", "精确", 0)
    keys("C-u")
    typed("明月")
    settled("明月", count=2)

    # Narrower than 100 columns the panes are stacked: the list, a row of ─, the poem.
    tmux("resize-window", "-t", SERVER, "-x", "60", "-y", "20")
    s = settled("明月", count=2, also=lambda s: len(s.rows) == 20 and s.rule is not None)
    assert s.help == HELP if width(HELP) <= 60 else HELP.startswith(s.help), s.help
    assert s.divider is None and not any("│" in row for row in s.rows), "\n".join(s.rows)
    assert 6 <= s.rule <= 11, f"the rule is row {s.rule + 1} of 20"
    assert s.list[0].startswith("> 【静夜思】李白"), s.list
    assert s.text()[:3] == JINGYESI, s.text()
    # A hit below the poem's first screenful (9 rows here): the poem opens with three lines
    # above it.
    keys("C-u")
    typed("长歌30句")
    s = settled("长歌30句", count=1, also=lambda s: s.rule is not None)
    wait_for("长歌 open at its 30th line", lambda: Screen().text()[:4] == LONG[26:30])
    assert marked(LONG[29]), "the hit is not marked"
    keys("C-u")
    typed("明月")
    tmux("resize-window", "-t", SERVER, "-x", "100", "-y", "30")
    settled("明月", count=2, also=lambda s: s.divider in (39, 40, 41))

    # Enter: the selected poem, whole, on standard output.
    keys("Down")
    wait_for("长歌 selected", lambda: LONG[-1] in Screen().text())
    keys("Enter")
    restored(0)
    out = read_bytes(os.path.join(folder, "out")).decode("utf-8")
    assert out.rstrip("\n") == "\n".join(["【长歌】无名氏"] + LONG), out
    assert read_bytes(os.path.join(folder, "err")) == b""
    end_session()
    print("ok   the reader's screen: typing, moving, scrolling, modes, both layouts, Enter")


def ways_out(folder, binary):
    """Each way out: its status, nothing on standard output, the terminal as it was."""
    for name, leave, status in [("Esc", lambda: keys("Escape"), 1),
                                ("Ctrl-C", lambda: keys("C-c"), 130),
                                ("SIGTERM", lambda: os.kill(reader_pid(), signal.SIGTERM), 143),
                                # Signals the reader has no use for end it as they would, once
                                # the terminal is given back.
                                ("SIGUSR1", lambda: os.kill(reader_pid(), signal.SIGUSR1),
                                 128 + signal.SIGUSR1),
                                ("SIGALRM", lambda: os.kill(reader_pid(), signal.SIGALRM),
                                 128 + signal.SIGALRM)]:
        run_reader(folder, binary)
        settled("", count=len(ALL))
        typed("明月")
        settled("明月", count=2)
        leave()
        restored(status, signalled=status not in (1, 130, 143))
        assert read_bytes(os.path.join(folder, "out")) == b"", f"{name} wrote on standard output"
        end_session()
    # Enter on an empty list does nothing.
    run_reader(folder, binary)
    settled("", count=len(ALL))
    typed("无此句")
    settled("无此句", count=0)
    keys("Enter")
    time.sleep(0.3)
    assert Screen().ready("无此句", count=0), "Enter on an empty list ended the reader"
    keys("Escape")
    restored(1)
    end_session()
    print("ok   Esc, Ctrl-C, SIGTERM, SIGUSR1 and SIGALRM: their statuses, no output, the "
          "terminal restored")

    # With colour off the hits are bold.
    run_reader(folder, binary, env="NO_COLOR=1 LC_ALL=C.UTF-8")
    settled("", count=len(ALL))
    typed("明月")
    settled("明月", count=2)
    shown = marks("床前明月光，疑是地上霜。")
    assert "1" in shown and not shown & COLOURS, f"NO_COLOR: the hit is drawn with {shown}"
    keys("Escape")
    restored(1)
    end_session()
    print("ok   NO_COLOR: the hits in bold")


def closed_output(folder, binary):
    """Enter with standard output a pipe whose reader has gone: status 2 and one line on standard
    error, whether the caller left SIGPIPE to end the reader or ignored it."""
    for trap in ("", "trap '' PIPE; "):
        end_session()
        session(f"cd '{folder}' && echo BEFORE-THE-READER && {trap}{{ LC_ALL=C.UTF-8 '{binary}' "
                f"-b Tessivar.txt 2>err; echo $? >status; }} | true; echo EXIT=$(cat status); "
                "stty -a; sleep 60")
        settled("", count=len(ALL))
        keys("Enter")
        restored(2)
        error = read_bytes(os.path.join(folder, "err")).decode("utf-8")
        assert error == "tessivar：选中的诗写不出去：标准输出写不进去。\n", (trap, error)
    end_session()
    print("ok   Enter with standard output closed: status 2 and a warning, SIGPIPE left or ignored")


def suspended(folder, binary):
    """Ctrl-Z gives the terminal back to the shell; fg draws the screen again. So too when a
    script started the reader: the script stops with it, and the shell's prompt comes back."""
    reader = f"LC_ALL=C.UTF-8 '{binary}' -b Tessivar.txt >out"
    script = os.path.join(folder, "reader.sh")
    with open(script, "w") as f:
        f.write(f"#!/bin/sh\n{reader}\necho AFTER=$?\n")
    os.chmod(script, 0o755)
    # (how the reader is started, the lines shown once it has ended)
    for command, after in [(reader, ["EXIT=1"]),
                           ("./reader.sh", ["AFTER=1", "EXIT=0"]),
                           (f"sh -c \"{reader}; echo AFTER=\\$?\"", ["AFTER=1", "EXIT=0"])]:
        end_session()
        session(f"cd '{folder}' && env -i PATH='{os.environ['PATH']}' TERM=screen PS1='$ ' "
                f"XDG_CONFIG_HOME='{os.environ['XDG_CONFIG_HOME']}' "
                f"HISTFILE=/dev/null bash --norc --noprofile -i")
        wait_for("the shell's prompt", lambda: rows()[0].startswith("$"))
        typed(command)
        keys("Enter")
        settled("", count=len(ALL))
        typed("明月")
        settled("明月", count=2)
        keys("C-z")
        wait_for(f"{command}: the job stopped", lambda: "Stopped" in "\n".join(rows()))
        # The shell puts its own terminal modes back; the screen and the cursor are the reader's.
        assert pane("alternate_on") == 0 and pane("cursor_flag") == 1, command
        wait_for(f"{command}: the shell's prompt after the stop",
                 lambda: last_row() == "$")
        typed("clear; fg; echo EXIT=$?")
        keys("Enter")
        settled("明月", count=2, also=lambda s: s.list[0].startswith("> 【静夜思】李白")
                and s.text()[:1] == JINGYESI[:1])
        assert pane("alternate_on") == 1, command
        keys("Escape")
        wait_for(f"{command}: the reader's end, then {after}", lambda: all(
            line in [row.strip() for row in rows()] for line in after))
        end_session()
    print("ok   Ctrl-Z stops the reader with the terminal given back, started by a script too; "
          "fg draws it again")


def gbk_output(folder, binary, locales):
    """Under a GBK locale the poem goes out in GBK, as the dialogue writes there."""
    if not os.path.isdir(os.path.join(locales, "zh_CN.GBK")):
        os.makedirs(locales, exist_ok=True)
        made = subprocess.run(["localedef", "-i", "zh_CN", "-f", "GBK",
                               os.path.join(locales, "zh_CN.GBK")], capture_output=True)
        if not os.path.isdir(os.path.join(locales, "zh_CN.GBK")):
            raise AssertionError(f"localedef: {made.stderr.decode()}")
    run_reader(folder, binary, env=f"LOCPATH='{locales}' LC_ALL=zh_CN.GBK")
    # The terminal is UTF-8 and shows the GBK text as noise; the help line's ASCII survives.
    wait_for("the reader's list", lambda: "Ctrl-T" in rows()[-1] and rows()[1].startswith("> "))
    keys("Enter")
    restored(0)
    out = read_bytes(os.path.join(folder, "out"))
    assert out.rstrip(b"\n") == "\n".join(JINGYESI).encode("gbk"), out
    end_session()
    print("ok   Enter under a GBK locale: the poem in GBK")


def dumb_terminal(folder, binary):
    """A terminal whose type says that it can't move the cursor: the reader says so on standard
    error and ends with status 2, leaving the screen and the modes as they were. The dialogue
    still runs there, -b in the configuration file notwithstanding."""
    for env, shown in [("TERM=dumb", "TERM=dumb"), ("TERM=", "TERM="),
                       ("env -u TERM", "没有设 TERM")]:
        run_reader(folder, binary, env=f"{env} LC_ALL=C.UTF-8")
        restored(2)
        assert read_bytes(os.path.join(folder, "out")) == b"", env
        error = read_bytes(os.path.join(folder, "err")).decode("utf-8")
        assert error == f"tessivar：终端不能全屏显示（{shown}）。\n", error
        end_session()
    configuration = os.path.join(folder, "browsing")
    with open(configuration, "w") as f:
        f.write("-b\n")
    end_session()
    session(f"cd '{folder}' && TERM=dumb LC_ALL=C.UTF-8 TESSIVAR_CONFIG='{configuration}' "
            f"'{binary}' Tessivar.txt; echo EXIT=$?; sleep 60")
    wait_for("the dialogue's prompt", lambda: last_row() == ">>>")
    typed("静夜思")
    keys("Enter")
    wait_for("the dialogue's answer", lambda: JINGYESI[1] in rows())
    assert pane("alternate_on") == 0
    keys("C-d")
    wait_for("the dialogue's end", lambda: "EXIT=0" in rows())
    end_session()
    print("ok   TERM dumb, empty or not set: no reader, status 2; the dialogue runs there")


def no_terminal(folder, binary):
    """Without a controlling terminal: a message on standard error, nothing else, status 2."""
    done = subprocess.run([binary, "-b", "Tessivar.txt"], cwd=folder, stdin=subprocess.DEVNULL,
                          capture_output=True, start_new_session=True,
                          env=dict(os.environ, LC_ALL="C.UTF-8"), timeout=30)
    assert done.returncode == 2, done.returncode
    assert done.stdout == b"", done.stdout
    error = done.stderr.decode("utf-8")
    assert error.startswith("tessivar：") and error.endswith("\n") and error.count("\n") == 1, error
    print("ok   no terminal: one line on standard error, status 2")


def main():
    binary = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as folder:
        # The tester's own configuration file stays out of the program's runs.
        os.environ.pop("TESSIVAR_CONFIG", None)
        os.environ["XDG_CONFIG_HOME"] = os.path.join(folder, "no-configuration")
        os.environ.pop("NO_COLOR", None)
        with open(os.path.join(folder, "Tessivar.txt"), "wb") as f:
            f.write(POEMS.replace("\n", "\r\n").encode("gbk"))
        locales = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else \
            os.path.join(folder, "locale")
        try:
            browse(folder, binary)
            ways_out(folder, binary)
            closed_output(folder, binary)
            suspended(folder, binary)
            gbk_output(folder, binary, locales)
            dumb_terminal(folder, binary)
            no_terminal(folder, binary)
        finally:
            end_session()
    return 0


if __name__ == "__main__":
    sys.exit(main())
