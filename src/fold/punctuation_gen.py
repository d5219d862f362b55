#!/usr/bin/env python3
"""Build-time generator: prints the ranges of characters that loose search drops, punctuation
and white space of every width by Python's Unicode categories (P* and Z*) and the tab, as a
sorted table of inclusive ranges."""
import sys
import unicodedata

ranges = []
for c in range(sys.maxunicode + 1):
    ch = chr(c)
    if unicodedata.category(ch)[0] in "PZ" or ch == "\t":
        if ranges and ranges[-1][1] == c - 1:
            ranges[-1][1] = c
        else:
            ranges.append([c, c])
print(f"// Generated at build time from Unicode {unicodedata.unidata_version}'s categories. "
      "Do not edit.")
print("constexpr char32_t kDropped[][2] = {")
print("\n".join(f"{{0x{lo:X}, 0x{hi:X}}}," for lo, hi in ranges))
print("};")
