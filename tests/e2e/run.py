#!/usr/bin/env python3
"""Runs the built program on every case of cases.py and compares its output byte for byte.

usage: run.py BINARY [--wrapper CMD] [--env KEY=VALUE]... [--no-memory-check]
              [--console CODEPAGE] [--windows] [--cases gbk|big5|utf-8|gb18030] [--shard K/N]

With --console, what the reader types and what the program shows are in that code page (Python's
name for it, such as gbk or big5) rather than UTF-8. With --windows the program is the Windows
build: the anthology is in the console's code page too, and output lines end with CR LF.
With --shard K/N only every Nth of those cases runs, from the Kth (K counts from 0), so that N
runs side by side share them out.
"""
import argparse
import os
import resource
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cases import BIG5_CASES, CASES, GB18030_CASES, P, Q, UTF8_CASES  # noqa: E402

NOBODY = 65534
TIMEOUT = 120


def value(item):
    """A case's field as bytes: text is UTF-8, a function is called."""
    item = item() if callable(item) else item
    return item if isinstance(item, bytes) else item.encode("utf-8")


def encoded(item, codepage, output=False, crlf=False):
    """A case's input or output as the console carries it: in `codepage`, output lines perhaps
    ending with CR LF. Input given as bytes stays as it is; output given as bytes is UTF-8."""
    item = item() if callable(item) else item
    if isinstance(item, bytes):
        if not output:
            return item
        if item.isascii():
            # Every console's code page spells ASCII as UTF-8 does: a large output is not
            # decoded and encoded again for nothing.
            return item.replace(b"\n", b"\r\n") if crlf else item
        item = item.decode("utf-8")
    # What the code page cannot hold is shown as "?".
    return (item.replace("\n", "\r\n") if crlf else item).encode(codepage, "replace")


def prepare(case, folder, codepage):
    """Writes the case's anthology into `folder`, as Tessivar.txt or at the path `at` (in the
    case's `encoding` if it has one); returns its size in bytes."""
    path = os.path.join(folder, case.get("at", b"Tessivar.txt"))
    os.makedirs(os.path.dirname(path), exist_ok=True)
    codepage = case.get("encoding", codepage)
    kind = case.get("file")
    for name, text in case.get("files", {}).items():
        other = os.path.join(folder, os.fsencode(name))
        os.makedirs(os.path.dirname(other), exist_ok=True)
        if isinstance(text, tuple):  # something other than a file of that text
            what, *target = text
            if what == "folder":
                os.mkdir(other)
            elif what == "fifo":
                os.mkfifo(other)
            elif what == "link":
                os.symlink(os.fsencode(target[0]), other)
            else:  # unreadable: a file of the text that its reader may not read
                with open(other, "wb") as f:
                    f.write(value(target[0]))
                os.chmod(other, 0)
            continue
        with open(other, "wb") as f:
            f.write(value(text))
    if kind == "missing":
        return 0
    if kind == "directory":
        os.mkdir(path)
        return 0
    if kind == "fifo":
        os.mkfifo(path)
        return 0
    if kind == "dangling":
        os.symlink(os.path.join(folder, b"nowhere.txt"), path)
        return 0
    if "raw" in case:
        data = value(case["raw"])
    else:
        data = case["anthology"].replace("\n", "\r\n").encode(codepage)
    with open(path, "wb") as f:
        f.write(data)
    if kind == "unreadable":
        os.chmod(path, 0)
    return len(data)


def run(command, folder, case, env, measure, given, arguments, windows):
    """Runs the program; returns (exit status, output, error output, peak kilobytes)."""
    demote = None
    peak_file = os.path.join(folder, "peak")
    if measure:
        # A process forked from this one inherits its peak memory across exec; GNU time forks
        # the program from a small process of its own and reports the program's alone.
        command = ["/usr/bin/time", "-q", "-o", peak_file, "-f", "%M"] + command
    unreadable = case.get("file") == "unreadable" or any(
        isinstance(text, tuple) and text[0] == "unreadable" for text in case.get("files", {}).values())
    if unreadable and os.geteuid() == 0:
        # Root reads any file: run this case as nobody, with copies of the program and of the
        # locales it is given in the case's own folder, since nobody may not be able to enter the
        # checkout (a clone in a folder of mode 0700).
        os.chmod(folder, 0o755)
        copy = os.path.join(folder, os.path.basename(command[-1]))
        shutil.copy(command[-1], copy)
        command = command[:-1] + [copy]
        if "LOCPATH" in env:
            locales = os.path.join(folder, "locale")
            shutil.copytree(env["LOCPATH"], locales)
            env = dict(env, LOCPATH=locales)
        demote = lambda: (os.setgroups([]), os.setgid(NOBODY), os.setuid(NOBODY))  # noqa: E731
    ignore_sigpipe = case.get("sigpipe") == "ignored"
    close_stdin = case.get("stdin") == "closed"
    address_space = case.get("address_space")

    def start():
        if demote:
            demote()
        if ignore_sigpipe:
            signal.signal(signal.SIGPIPE, signal.SIG_IGN)
        if close_stdin:
            os.close(0)
        if address_space:
            resource.setrlimit(resource.RLIMIT_AS, (address_space, address_space))

    command = command + arguments
    # The reader's own configuration file stays out of every case but those that write one
    # (`files`) and name where it is (`env`, with {folder} for the case's folder).
    env = {key: item for key, item in env.items() if key != "TESSIVAR_CONFIG"}
    env["XDG_CONFIG_HOME"] = os.path.join(os.fsdecode(folder), "no-configuration")
    place = os.fsdecode(folder)
    if windows:
        place = "Z:" + place.replace("/", "\\")
    env.update((key, item.replace("{folder}", place)) for key, item in case.get("env", {}).items())
    child = subprocess.Popen(command, cwd=folder, env=env, stdin=subprocess.PIPE,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, preexec_fn=start)
    if "between" in case:
        return run_changing(child, folder, case, given)
    if "send" in case:
        # A signal from another process while the program waits for input.
        output = b""
        while not output.endswith(case["prompt"]):
            chunk = os.read(child.stdout.fileno(), 65536)
            if not chunk:
                break
            output += chunk
        child.send_signal(case["send"])
        rest, error = child.communicate(timeout=TIMEOUT)
        return child.returncode, output + rest, error, 0
    if case.get("stdout") == "closed":
        # Like `tessivar | head -n 1`: the reader goes away after one line.
        child.stdout.readline()
        child.stdout.close()
        try:
            child.stdin.write(given)
            child.stdin.close()
        except BrokenPipeError:
            pass
        child.wait(timeout=TIMEOUT)
        return child.returncode, b"", child.stderr.read(), 0
    output, error = child.communicate(given, timeout=TIMEOUT)
    peak = 0
    if measure:
        with open(peak_file) as f:
            peak = int(f.read().split()[-1])
    return child.returncode, output, error, peak


def run_changing(child, folder, case, given):
    """Gives the program the first of the two entries, waits for the prompt after its answer,
    changes the anthology in place as case["between"] says, then gives the second."""
    first, second = given
    prompt = case["prompt"]
    # Or the continue question, which comes once.
    wanted = 2
    if case.get("until") == "question":
        prompt, wanted = case["question"], 1
    child.stdin.write(first)
    child.stdin.flush()
    output = b""
    while output.count(prompt) < wanted:
        chunk = os.read(child.stdout.fileno(), 65536)
        if not chunk:
            break
        output += chunk
    path = os.path.join(folder, "Tessivar.txt")
    kind, *how = case["between"]
    if kind == "truncate":
        os.truncate(path, how[0])
    else:  # overwrite: bytes at an offset, in place
        with open(path, "r+b") as f:
            f.seek(how[0])
            f.write(how[1])
    rest, error = child.communicate(second, timeout=TIMEOUT)
    return child.returncode, output + rest, error, 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("--wrapper", default="", help="a command to run the binary with")
    parser.add_argument("--env", action="append", default=[], help="KEY=VALUE for the program")
    parser.add_argument("--no-memory-check", action="store_true",
                        help="skip the memory bounds and the cases run with little address space"
                        " (sanitizers need memory of their own)")
    parser.add_argument("--console", default="utf-8", metavar="CODEPAGE")
    parser.add_argument("--windows", action="store_true", help="the Windows build")
    parser.add_argument("--cases", choices=("gbk", "big5", "utf-8", "gb18030"), default="gbk",
                        help="all cases, or a Windows system's own: Big5 (950) or UTF-8 (65001),"
                        " or the GB18030 ones")
    parser.add_argument("--shard", default="0/1", metavar="K/N",
                        help="every Nth case from the Kth (from 0)")
    args = parser.parse_args()
    try:
        shard, shards = (int(item) for item in args.shard.split("/"))
    except ValueError:
        parser.error(f"--shard {args.shard}: expected K/N")
    if not 0 <= shard < shards:
        parser.error(f"--shard {args.shard}: K must be at least 0 and less than N")
    cases = {"gbk": CASES, "big5": BIG5_CASES, "utf-8": UTF8_CASES,
             "gb18030": GB18030_CASES}[args.cases]
    windows = args.windows
    if windows:
        cases = [case for case in cases if not case.get("posix_only")]
        if args.cases != "gb18030":  # they run on their own there (cases.py says why)
            cases = [case for case in cases if case not in GB18030_CASES]
    else:
        cases = [case for case in cases if not case.get("windows_only")]
    # Cases whose input only some consoles can type.
    cases = [case for case in cases if args.console in case.get("consoles", (args.console,))]
    # Sanitizers reserve address space of their own: a case run with little of it can't run there.
    if args.no_memory_check:
        cases = [case for case in cases if "address_space" not in case]
    cases = cases[shard::shards]

    command = shlex.split(args.wrapper) + [os.path.abspath(args.binary)]
    env = dict(os.environ, LC_ALL="C.UTF-8")
    env.update(item.split("=", 1) for item in args.env)

    failures = 0
    for case in cases:
        name = case["name"]
        if "between" in case or "send" in case:
            given = ([encoded(item, args.console) for item in case["input"]]
                     if "between" in case else b"")
            case = dict(case, prompt=encoded(P, args.console, output=True, crlf=windows),
                        question=encoded(Q, args.console, output=True, crlf=windows))
        else:
            given = encoded(case.get("input", ""), args.console)
        with tempfile.TemporaryDirectory() as folder:
            # Arguments and file names are in the locale's character set (wine's too).
            names = args.console
            arguments = [item.encode(names) for item in case.get("args", [])]
            if "at" in case:
                case = dict(case, at=case["at"].encode(names))
            size = prepare(case, os.fsencode(folder), args.console if windows else "gbk")
            measure = "memory" in case and not args.no_memory_check and not windows
            try:
                status, output, error, peak_kb = run(command, folder, case, env, measure, given,
                                                     arguments, windows)
            except subprocess.TimeoutExpired:
                print(f"FAIL {name}: no end within {TIMEOUT} s")
                failures += 1
                continue
            made = [item for item in case.get("absent", ())
                    if os.path.lexists(os.path.join(folder, item))]
        problems = [f"{item} was made" for item in made]
        expected_status = case.get("status", 0)
        if windows:
            expected_status = case.get("windows_status", expected_status)
        if status not in (expected_status if isinstance(expected_status, tuple)
                          else (expected_status,)):
            problems.append(f"exit status {status}, expected {expected_status}")
        expected_error = case.get("error", "")
        if windows:  # where the Windows build names the code page otherwise
            expected_error = case.get("windows_error", expected_error)
        # A message may name a file in the case's folder (POSIX cases only).
        expected_error = encoded(expected_error.replace("{folder}", folder), args.console,
                                 output=True, crlf=windows)
        if error != expected_error:
            problems.append(f"error output {error!r}, expected {expected_error!r}")
        if "output_start" in case:
            start = encoded(case["output_start"], args.console, output=True, crlf=windows)
            end = encoded(case["output_end"], args.console, output=True, crlf=windows)
            if not (output.startswith(start) and output.endswith(end)):
                problems.append(f"output does not start and end as expected: {output!r}")
        if "output" in case or "error" in case:
            expected = encoded(case.get("output", ""), args.console, output=True, crlf=windows)
            if output != expected:
                at = next((k for k in range(min(len(output), len(expected)))
                           if output[k] != expected[k]), min(len(output), len(expected)))
                problems.append(f"output differs at byte {at} "
                                f"(expected {len(expected)} bytes, got {len(output)})\n"
                                f"  expected: {expected[max(0, at - 80):at + 80]!r}\n"
                                f"  got:      {output[max(0, at - 80):at + 80]!r}")
        if measure:
            bound = case["memory"] * size + 64 * 2**20
            if peak_kb * 1024 > bound:
                problems.append(f"peak memory {peak_kb // 1024} MiB over {bound // 2**20} MiB")
        if problems:
            failures += 1
            print(f"FAIL {name}")
            for problem in problems:
                print("  " + problem)
        else:
            print(f"ok   {name}")
    print(f"{len(cases) - failures} of {len(cases)} end-to-end cases pass")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
