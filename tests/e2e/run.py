#!/usr/bin/env python3
"""Runs the built program on every case of cases.py and compares its output byte for byte.

usage: run.py BINARY [--wrapper CMD] [--env KEY=VALUE]...
"""
import argparse
import os
import shlex
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cases import CASES  # noqa: E402


def as_bytes(text):
    return text if isinstance(text, bytes) else text.encode("utf-8")


def prepare(case, folder):
    path = os.path.join(folder, "Tessivar.txt")
    kind = case.get("file")
    if kind == "missing":
        return
    if kind == "directory":
        os.mkdir(path)
        return
    if "raw" in case:
        data = case["raw"]
    else:
        data = case["anthology"].replace("\n", "\r\n").encode("gbk")
    with open(path, "wb") as f:
        f.write(data)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("--wrapper", default="", help="a command to run the binary with")
    parser.add_argument("--env", action="append", default=[], help="KEY=VALUE for the program")
    args = parser.parse_args()

    command = shlex.split(args.wrapper) + [os.path.abspath(args.binary)]
    env = dict(os.environ, LC_ALL="C.UTF-8")
    env.update(item.split("=", 1) for item in args.env)

    failures = 0
    for case in CASES:
        with tempfile.TemporaryDirectory() as folder:
            prepare(case, folder)
            try:
                done = subprocess.run(command, cwd=folder, env=env, input=as_bytes(case["input"]),
                                      capture_output=True, timeout=60)
            except subprocess.TimeoutExpired:
                print(f"FAIL {case['name']}: no end within 60 s")
                failures += 1
                continue
        expected = as_bytes(case["output"])
        if done.stdout != expected or done.returncode != 0:
            failures += 1
            print(f"FAIL {case['name']} (exit status {done.returncode})")
            print("  expected:", expected.decode("utf-8", "replace").replace("\n", "⏎\n  "))
            print("  got:     ", done.stdout.decode("utf-8", "replace").replace("\n", "⏎\n  "))
            if done.stderr:
                print("  stderr:", done.stderr.decode("utf-8", "replace"))
        else:
            print(f"ok   {case['name']}")
    print(f"{len(CASES) - failures} of {len(CASES)} end-to-end cases pass")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
