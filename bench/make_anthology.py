#!/usr/bin/env python3
"""Writes a synthetic anthology of about SIZE megabytes (GBK, CR LF) to PATH.

usage: make_anthology.py PATH [SIZE]

Poems of random common characters: a preamble, a section heading every 5000 poems, a title line
and four to twelve verse lines per poem, a blank line after each. The shape of a real anthology,
none of its words.
"""
import random
import sys


def main():
    path = sys.argv[1]
    size = int(float(sys.argv[2]) * 1e6) if len(sys.argv) > 2 else 54_000_000
    rng = random.Random(1)
    # GB2312 level-1 characters: lead bytes B0 to D6, trail bytes A1 to FE (all assigned).
    chars = [bytes([lead, trail]) for lead in range(0xB0, 0xD7) for trail in range(0xA1, 0xFF)]
    comma, stop = "，".encode("gbk"), "。".encode("gbk")
    heading = "第{}卷　杂诗\r\n"
    out = ["合成诗集\r\n仅供测速之用。\r\n".encode("gbk")]
    total, poem = 0, 0
    while total < size:
        if poem % 5000 == 0:
            out.append(heading.format(poem // 5000 + 1).encode("gbk"))
        title = b"".join(rng.choices(chars, k=rng.randint(2, 6)))
        author = b"".join(rng.choices(chars, k=rng.randint(2, 3)))
        lines = ["【".encode("gbk") + title + "】".encode("gbk") + author + b"\r\n"]
        width = rng.choice((5, 7))
        for _ in range(rng.randint(4, 12)):
            lines.append(b"".join(rng.choices(chars, k=width)) + comma
                         + b"".join(rng.choices(chars, k=width)) + stop + b"\r\n")
        lines.append(b"\r\n")
        block = b"".join(lines)
        out.append(block)
        total += len(block)
        poem += 1
    with open(path, "wb") as f:
        f.write(b"".join(out))


if __name__ == "__main__":
    main()
