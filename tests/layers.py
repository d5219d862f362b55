#!/usr/bin/env python3
"""Checks the includes against the modules' layers.

usage: layers.py [ROOT]

layers.txt (in ROOT, the checkout) names each module under src/ and the modules it may use. This
fails, naming the file and line, on an #include "..." or <...> in a module's code of another
module's header outside that list (every module has src/ on its include path, so <module/x.h>
finds one too; an include <...> whose first folder is no module is a system's or a library's); on
a local include that is no file beside its includer; on a folder under src/ that layers.txt does
not name; and on layers that reach back (a cycle). A module's unit tests (*_test.cpp),
src/Tessivar.cpp, tests/, fuzz/ and bench/ sit above every module: they may include any module's
header, but only through a module that layers.txt names.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+(?:"([^"]+)"|<([^>]+)>)')


def read_layers(path):
    """{module: [modules it uses]}, in the file's order; exits on a malformed line."""
    layers = {}
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            match = re.fullmatch(r"([a-z0-9_]+):(.*)", line)
            if not match:
                sys.exit(f"{path}:{number}: expected \"module: modules it uses\"")
            layers[match[1]] = match[2].split()
    return layers


def cycle(layers):
    """A list of modules that reach back to the first of them, or None."""
    state = {}

    def visit(module, path):
        state[module] = "open"
        for used in layers.get(module, ()):
            if state.get(used) == "open":
                return path[path.index(used):] + [used]
            if used not in state:
                found = visit(used, path + [used])
                if found:
                    return found
        state[module] = "done"
        return None

    for module in layers:
        if module not in state:
            found = visit(module, [module])
            if found:
                return found
    return None


def sources(root):
    """Every C++ file that the check reads, as paths relative to root."""
    for top in ("src", "tests", "fuzz", "bench"):
        for folder, _, names in os.walk(os.path.join(root, top)):
            for name in sorted(names):
                if name.endswith((".h", ".cpp", ".inc")):
                    yield os.path.relpath(os.path.join(folder, name), root)


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                           os.path.join(os.path.dirname(__file__), ".."))
    layers_path = os.path.join(root, "layers.txt")
    layers = read_layers(layers_path)
    problems = []
    for module, used in layers.items():
        for name in used:
            if name not in layers:
                problems.append(f"layers.txt: {module} uses {name}, which is no module")
    loop = cycle(layers)
    if loop:
        problems.append("layers.txt: the layers reach back: " + " -> ".join(loop))
    src = os.path.join(root, "src")
    for name in sorted(os.listdir(src)):
        if os.path.isdir(os.path.join(src, name)) and name not in layers:
            problems.append(f"src/{name}: a module that layers.txt does not name")

    for path in sources(root):
        parts = path.split(os.sep)
        module = parts[1] if parts[0] == "src" and len(parts) > 2 else None
        above = module is None or parts[-1].endswith("_test.cpp")
        allowed = set(layers) if above else {module, *layers.get(module, ())}
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                header = match[1] or match[2]
                where = f"{path}:{number}"
                if match[2] is not None and ("/" not in header or
                                             header.split("/", 1)[0] not in layers):
                    continue  # a system's or a library's header
                if "/" not in header:
                    # A table beside its includer, or the tests' fixture.h.
                    beside = os.path.join(root, os.path.dirname(path), header)
                    fixture = above and os.path.isfile(os.path.join(root, "tests", header))
                    if not os.path.isfile(beside) and not fixture:
                        problems.append(f'{where}: "{header}" is no file beside it')
                    continue
                # "search/../dialogue/x.h" names dialogue: the path is read as the compiler
                # would find it, under src/, and must name a file there.
                header = os.path.normpath(header)
                included = header.split(os.sep, 1)[0]
                if not os.path.isfile(os.path.join(src, header)):
                    problems.append(f'{where}: "{header}" is no file under src/')
                elif included not in layers:
                    problems.append(f'{where}: "{header}" is in no module of layers.txt')
                elif included not in allowed:
                    problems.append(f'{where}: "{header}": {module} may not use {included} '
                                    f"(layers.txt: {module}: {' '.join(layers[module])})")
    for problem in problems:
        print(problem)
    if problems:
        return 1
    print("every include keeps to layers.txt")
    return 0


if __name__ == "__main__":
    sys.exit(main())
