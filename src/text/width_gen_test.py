#!/usr/bin/env python3
"""Test of width_gen.py: code points that EastAsianWidth.txt leaves unlisted take the defaults it
states, both as Unicode 15.0 states them (in its header's prose) and as later files do ("# @missing"
lines); what it lists overrides them; marks and format characters take no column.

usage: width_gen_test.py
"""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

PROSE = """# EastAsianWidth-15.0.0.txt
#  - All code points, assigned or unassigned, that are not listed
#      explicitly are given the value "N".
#  - The unassigned code points in the following blocks default to "W":
#         CJK Unified Ideographs Extension A: U+3400..U+4DBF
#         CJK Unified Ideographs:             U+4E00..U+9FFF
#         CJK Compatibility Ideographs:       U+F900..U+FAFF
#  - All undesignated code points in Planes 2 and 3, whether inside or
#      outside of allocated blocks, default to "W":
#         Plane 2:                            U+20000..U+2FFFD
#         Plane 3:                            U+30000..U+3FFFD
#
# @missing: 0000..10FFFF; N
"""

MISSING = """# EastAsianWidth-15.1.0.txt
# @missing: 0000..10FFFF; N
# @missing: 3400..4DBF; W
# @missing: 4E00..9FFF; W
# @missing: F900..FAFF; W
# @missing: 20000..2FFFD; W
# @missing: 30000..3FFFD; W
"""

LISTED = """
0041;Na          # Lu         LATIN CAPITAL LETTER A
25A1;A           # So         WHITE SQUARE
4E00;W           # Lo         CJK UNIFIED IDEOGRAPH-4E00
FA6E;N           # Cn         listed otherwise than its block's default
FF0C;F           # Po         FULLWIDTH COMMA
"""

UNICODE_DATA = """0041;LATIN CAPITAL LETTER A;Lu;0;L;;;;;N;;;;0061;
00AD;SOFT HYPHEN;Cf;0;BN;;;;;N;;;;;
0301;COMBINING ACUTE ACCENT;Mn;230;NSM;;;;;N;NON-SPACING ACUTE;;;;
200B;ZERO WIDTH SPACE;Cf;0;BN;;;;;N;;;;;
4E00;<CJK Ideograph, First>;Lo;0;L;;;;;N;;;;;
9FFF;<CJK Ideograph, Last>;Lo;0;L;;;;;N;;;;;
E0100;<Variation Selector, First>;Mn;0;NSM;;;;;N;;;;;
E01EF;<Variation Selector, Last>;Mn;0;NSM;;;;;N;;;;;
"""


def table(east_asian_width):
    """The ranges width_gen.py prints for these files, as (first, last, columns)."""
    with tempfile.TemporaryDirectory() as folder:
        with open(os.path.join(folder, "EastAsianWidth.txt"), "w", encoding="utf-8") as f:
            f.write(east_asian_width + LISTED)
        with open(os.path.join(folder, "UnicodeData.txt"), "w", encoding="utf-8") as f:
            f.write(UNICODE_DATA)
        out = subprocess.run([sys.executable, os.path.join(HERE, "width_gen.py"), folder],
                             check=True, capture_output=True, text=True).stdout
    ranges = []
    for line in out.splitlines():
        if line.startswith("{"):
            for part in line.split("},"):
                part = part.strip().lstrip("{")
                if part:
                    first, last, columns = (int(x.strip(), 0) for x in part.split(","))
                    ranges.append((first, last, columns))
    return ranges


def columns(ranges, c):
    return next((w for first, last, w in ranges if first <= c <= last), 1)


def main():
    failures = 0
    for name, header in (("prose", PROSE), ("@missing", MISSING)):
        ranges = table(header)
        for c, want in ((0x41, 1), (0x25A1, 1), (0xAD, 1), (0x301, 0), (0x200B, 0),
                        (0xE0100, 0), (0xE01EF, 0), (0x3400, 2), (0x4DBF, 2), (0x4DC0, 1),
                        (0x4E00, 2), (0x9FFF, 2), (0xF900, 2), (0xFA6E, 1), (0xFF0C, 2),
                        (0x20000, 2), (0x2FFFD, 2), (0x2FFFE, 1), (0x30000, 2), (0x3FFFD, 2),
                        (0x40000, 1)):
            got = columns(ranges, c)
            if got != want:
                print(f"FAIL {name}: U+{c:04X} takes {got} columns, not {want}")
                failures += 1
    print("width_gen.py:", "ok" if failures == 0 else f"{failures} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
