"""Reading Unicode's Unihan database as Debian's unicode-data installs it: one compressed file per
part (Unihan_Readings.txt.bz2, Unihan_Variants.txt.bz2), each line a character, a field and its
value, separated by tabs. Shared by the table generators that read it."""
import bz2
import os

FOLDER = "/usr/share/unicode"  # where Debian's unicode-data puts the files


def read(name, fields, folder=FOLDER):
    """(version, rows) of the file `name` (e.g. "Unihan_Variants.txt") in `folder`: the Unicode
    version its header gives, and (code point, field, value) for each line of one of `fields`, in
    the file's order."""
    version = None
    rows = []
    with bz2.open(os.path.join(folder, name + ".bz2"), "rt", encoding="utf-8") as f:
        for line in f:
            if version is None and line.startswith("# Unicode version:"):
                version = line.split(":")[1].strip()
            if line.startswith("#") or not line.strip():
                continue
            code, field, value = line.rstrip("\n").split("\t")
            if field in fields:
                rows.append((int(code[2:], 16), field, value))
    return version, rows
