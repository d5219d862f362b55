#!/usr/bin/env python3
"""Runs every example of README.md and of the manual page that shows a command and what it
writes, on the sample anthology, and fails where the program writes something else.

usage: examples.py BINARY [SOURCE_FOLDER]

What counts as an example:
- in README.md, a fenced block whose first line starts with "$ ": a transcript, each "$ " line
  a shell command and the lines under it what the command writes (standard error included);
- in README.md, a fenced block right after the line `<!-- session: COMMAND -->`: the dialogue at
  a terminal, where what stands after a prompt's ">>> " is typed (and echoed by the terminal, a
  line break after it), and a last prompt with nothing after it is where input ends;
- in README.md, a transcript right after `<!-- screen: COLUMNS×ROWS, typed: TEXT -->`: its one
  command opens the full-screen reader, whose screen, once TEXT is typed, is what it shows (read
  from tmux);
- in the manual page, an .RS/.RE block whose first line starts with "$ ", a transcript as above
  once roff's escapes are undone.
A line "…" alone stands for any lines; blanks at the ends of lines are not compared. Commands
run under sh in a scratch folder that holds the sample as Tessivar.txt and as
examples/Tessivar.txt, and the files of FILES, with the program under test as `tessivar`.
"""
import os
import re
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "terminal"))
from tmux_session import new_session  # noqa: E402

# The files an example names besides the sample: the text and the code page it is stored in.
FILES = {
    "诗集/唐詩.txt": ("唐詩選\n第一卷　五言絕句\n【靜夜思】李白\n床前明月光，疑是地上霜。\n"
                   "舉頭望明月，低頭思故鄉。\n", "big5"),
}
ELIDED = "…"
SERVER = f"tessivar-examples-{os.getpid()}"


def readme_examples(text):
    """The examples of README.md, each (kind, lines, how, where): kind "transcript", "session"
    or "screen"; `how` the marker's command or (columns, rows, typed)."""
    examples = []
    lines = text.split("\n")
    for k, line in enumerate(lines):
        # A marker away from its block would leave the block unread, or read as something else.
        if re.match(r"<!-- (session|screen):", line) and not (
                k + 1 < len(lines) and lines[k + 1].startswith("```")):
            raise SystemExit(f"README.md:{k + 1}: no block right after the marker {line}")
    k = 0
    while k < len(lines):
        if not lines[k].startswith("```"):
            k += 1
            continue
        end = lines.index("```", k + 1)
        block = lines[k + 1:end]
        marker = lines[k - 1] if k > 0 else ""
        where = f"README.md:{k + 2}"
        session = re.fullmatch(r"<!-- session: (.+) -->", marker)
        screen = re.fullmatch(r"<!-- screen: (\d+)×(\d+), typed: (.+) -->", marker)
        if session:
            examples.append(("session", block, session.group(1), where))
        elif screen:
            how = (int(screen.group(1)), int(screen.group(2)), screen.group(3))
            examples.append(("screen", block, how, where))
        elif block and block[0].startswith("$ "):
            examples.append(("transcript", block, None, where))
        k = end + 1
    return examples


def unroff(line):
    """A line of the manual page's source as man shows it: the few escapes its examples use."""
    line = re.sub(r"\\f[BIRP]", "", line)
    return line.replace("\\-", "-").replace("\\&", "").replace("\\e", "\\")


def manual_examples(text):
    examples = []
    lines = text.split("\n")
    for k, line in enumerate(lines):
        if line == ".RS" and k + 1 < len(lines) and lines[k + 1].startswith("$ "):
            end = lines.index(".RE", k)
            block = [unroff(item) for item in lines[k + 1:end]]
            examples.append(("transcript", block, None, f"doc/tessivar.1.in:{k + 2}"))
    return examples


def pattern(shown):
    """A regular expression for the lines an example shows, "…" for any lines."""
    parts = []
    for line in shown:
        parts.append(r"(?:[^\n]*\n)*?" if line == ELIDED else re.escape(line.rstrip()) + r"\n")
    return re.compile("".join(parts))


def compared(shown, written):
    """None when `written` (text) is what the lines `shown` show, else how they differ."""
    lines = written.split("\n")
    if lines[-1] == "":  # after the last line's break
        lines.pop()
    written = "".join(line.rstrip() + "\n" for line in lines)
    if pattern(shown).fullmatch(written):
        return None
    return "shown:\n" + "\n".join(shown) + "\n---- written:\n" + written


def transcripts(block):
    """The commands of a transcript, each with the lines it shows."""
    runs = []
    for line in block:
        if line.startswith("$ "):
            runs.append((line[2:], []))
        elif runs:
            runs[-1][1].append(line)
    return runs


def shell(command, folder, env, given=None):
    done = subprocess.run(["sh", "-c", command], cwd=folder, env=env, input=given,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
    return done.stdout.decode("utf-8", "replace")


def run_transcript(block, folder, env):
    problems = []
    for command, shown in transcripts(block):
        problem = compared(shown, shell(command, folder, env))
        if problem:
            problems.append(f"$ {command}\n{problem}")
    return problems


def run_session(block, command, folder, env):
    """The dialogue of `command`, given the entries typed in `block`; the screen is what it
    writes with each entry echoed after its prompt."""
    prompt = ">>> "
    typed = [line[line.rindex(prompt) + len(prompt):] for line in block if prompt in line]
    if not block or block[-1].rstrip() != prompt.rstrip():
        return ["a session must end at a prompt with nothing typed (the end of input)"]
    written = shell(command, folder, env, "".join(entry + "\n" for entry in typed).encode())
    at = 0
    for entry in typed:
        at = written.find(prompt, at)
        if at < 0:
            return [f"{command}: fewer prompts than entries typed\n{written}"]
        at += len(prompt)
        written = written[:at] + entry + "\n" + written[at:]
    problem = compared(block, written)
    return [f"{command}, typed {typed}\n{problem}"] if problem else []


def tmux(*args):
    # tmux measures characters by its own locale: CJK two columns.
    return subprocess.run(["tmux", "-L", SERVER, *args], check=True, capture_output=True,
                          text=True, env=dict(os.environ, LC_ALL="C.UTF-8")).stdout


def run_screen(block, how, folder, env):
    columns, rows, typed = how
    (command, shown), = transcripts(block)
    shown = [line.rstrip() for line in shown]
    assignments = " ".join(f"{key}='{env[key]}'"
                           for key in ("PATH", "LC_ALL", "XDG_CONFIG_HOME"))
    script = (f"cd '{folder}' && env -u TESSIVAR_CONFIG -u NO_COLOR {assignments} {command}; "
              "sleep 60")
    subprocess.run(["tmux", "-L", SERVER, "kill-server"], capture_output=True)
    new_session(SERVER, columns, rows, script, env=dict(os.environ, LC_ALL="C.UTF-8"))
    try:
        screen = []
        # The entry is typed once the reader shows its help line, and the screen read until it
        # settles on what the example shows.
        deadline = time.time() + 20
        while time.time() < deadline and not any("Esc" in row for row in screen):
            screen = tmux("capture-pane", "-p", "-t", SERVER).split("\n")
            time.sleep(0.05)
        tmux("send-keys", "-t", SERVER, "-l", typed)
        while time.time() < deadline:
            screen = [row.rstrip() for row in tmux("capture-pane", "-p", "-t", SERVER).split("\n")]
            while screen and not screen[-1]:
                screen.pop()
            if screen == shown:
                return []
            time.sleep(0.05)
        return [f"$ {command}, typed {typed}\nshown:\n" + "\n".join(shown)
                + "\n---- on the screen:\n" + "\n".join(screen)]
    finally:
        subprocess.run(["tmux", "-L", SERVER, "kill-server"], capture_output=True)


def main():
    binary = os.path.abspath(sys.argv[1])
    source = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else \
        os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    with open(os.path.join(source, "README.md"), encoding="utf-8") as f:
        readme = readme_examples(f.read())
    with open(os.path.join(source, "doc", "tessivar.1.in"), encoding="utf-8") as f:
        manual = manual_examples(f.read())
    # A reading that finds nothing would pass whatever the documents say.
    if not readme or not manual:
        print(f"FAIL found {len(readme)} examples in README.md, {len(manual)} in the manual page")
        return 1
    with open(os.path.join(source, "examples", "Tessivar.txt"), "rb") as f:
        sample = f.read()
    failures = 0
    for kind, block, how, where in readme + manual:
        with tempfile.TemporaryDirectory() as folder:
            for name in ("Tessivar.txt", "examples/Tessivar.txt"):
                os.makedirs(os.path.dirname(os.path.join(folder, name)), exist_ok=True)
                with open(os.path.join(folder, name), "wb") as f:
                    f.write(sample)
            for name, (text, codepage) in FILES.items():
                os.makedirs(os.path.dirname(os.path.join(folder, name)), exist_ok=True)
                with open(os.path.join(folder, name), "wb") as f:
                    f.write(text.encode(codepage))
            os.mkdir(os.path.join(folder, "bin"))
            os.symlink(binary, os.path.join(folder, "bin", "tessivar"))
            env = {key: item for key, item in os.environ.items()
                   if key not in ("TESSIVAR_CONFIG", "NO_COLOR")}
            env.update(PATH=os.path.join(folder, "bin") + os.pathsep + os.environ["PATH"],
                       LC_ALL="C.UTF-8", XDG_CONFIG_HOME=os.path.join(folder, "no-configuration"))
            if kind == "transcript":
                problems = run_transcript(block, folder, env)
            elif kind == "session":
                problems = run_session(block, how, folder, env)
            else:
                problems = run_screen(block, how, folder, env)
        first = block[0] if kind != "session" else how
        if problems:
            failures += 1
            print(f"FAIL {where}: {first}")
            for problem in problems:
                print("  " + problem.replace("\n", "\n  "))
        else:
            print(f"ok   {where}: {first}")
    print(f"{len(readme) + len(manual) - failures} of {len(readme) + len(manual)} examples "
          "write what they show")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
