#!/usr/bin/env python3
"""Table generator: prints how loose search folds a character's variant forms (异体字: 緜 and 绵,
棃 and 梨, 隣 and 邻), so that a verse stored in one form is found from another. The variants are
Unicode's, from its Unihan database: the fields kZVariant and kSemanticVariant of
Unihan_Variants.txt. They are taken on top of OpenCC's t2s (FOLD_TABLE, fold_table.inc): a
character is first simplified, and the table then maps the simplified form to its class's member.

A class is what the links of both join: OpenCC's (a character and its simplified form) and
Unihan's. Each class folds to one member, chosen so that what a reader types and simplified text
agree: the simplified form of its common characters (those of GB 2312 and of Big5's common
set, below); else one that OpenCC gives as a simplified form, one of GBK, of the first CJK
block, the lowest code point, in that order. Only
characters that OpenCC leaves as they are map in the table, each to its class's member, which maps
nowhere: folding twice changes nothing.

The precision guard: two common characters fold together only when OpenCC's t2s already makes
them one. The common characters are those a reader types: GB 2312's 6,763, its first level
(bytes B0A1-D7F9) the 3,755 commonest, and the 5,401 of Big5's common set (常用字, bytes
A440-C67E), which traditional text is written in. Unihan links many of them that are distinct
words (他 and 她, 着 and 著, and in GB 2312's second level 箫 through 簫 and 燒 to 烧; 他 and 牠,
奶 and 妳, 照 and 炤 of Big5). A link that would put two of them with different simplified
forms into one class, directly or through a chain of rarer characters, is dropped: what is
folded is the variants beyond the common characters, which a reader seldom types. A
traditional character and its simplified form (燒 and 烧) are one by OpenCC's t2s, and stay
one. The links are taken kZVariant first, then kSemanticVariant; within each, those whose two
characters share a Mandarin reading (Unihan_Readings' kMandarin, tones aside) first, then by how
many of Unihan's sources (the dictionaries named after "<") attest them, most first, then those
that touch a commoner character (GB 2312's first level, then its second), then in code point
order, so the table is the same on every run: where a rare character is linked to two classes, it
joins the one it sounds like (雝 joins 雍, yōng, not 簌, sù), and of two that sound alike the one
a reader types more (雍 rather than 邕).

A second guard keeps a semantic link of one source out: a link by kSemanticVariant that one
dictionary at most attests, between two characters that share no Mandarin reading, is dropped
when it would bring a character into a class holding one of GB 2312 (刓, wán, stays apart from
园, yuán). A meaning shared in one dictionary's reading is too weak a ground to find one
character for another that a reader types.

usage: variants_gen.py FOLD_TABLE [UCD_FOLDER] > variants.inc
       variants_gen.py --dropped FOLD_TABLE [UCD_FOLDER]   (lists the links dropped)
UCD_FOLDER holds Unihan_Variants.txt.bz2 and Unihan_Readings.txt.bz2 (Debian's unicode-data:
/usr/share/unicode).
"""
import os
import re
import sys
import unicodedata

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import unihan  # noqa: E402

FIELDS = ("kZVariant", "kSemanticVariant")  # the order their links are taken in

args = sys.argv[1:]
list_dropped = bool(args) and args[0] == "--dropped"
if list_dropped:
    args = args[1:]
if not 1 <= len(args) <= 2:
    sys.exit(__doc__.split("\n\n")[-1])
folder = args[1] if len(args) > 1 else unihan.FOLDER

with open(args[0], encoding="utf-8") as f:
    simplified = {int(a, 16): int(b, 16)
                  for a, b in re.findall(r"\{0x([0-9A-F]+), 0x([0-9A-F]+)\}", f.read())}
targets = set(simplified.values())


def t2s(c):
    return simplified.get(c, c)


def gb(first_rows, last_rows):
    """The characters of GB 2312's rows first_rows to last_rows (16 to 55 is its first level, 56
    to 87 its second)."""
    out = set()
    for row in range(first_rows, last_rows + 1):
        for cell in range(1, 95):
            try:
                out.add(ord(bytes([0xA0 + row, 0xA0 + cell]).decode("gb2312")))
            except UnicodeDecodeError:
                pass
    return out


def big5_common():
    """The 5,401 characters of Big5's common set (常用字), bytes A440 to C67E."""
    out = set()
    for first in range(0xA4, 0xC7):
        for second in [*range(0x40, 0x7F), *range(0xA1, 0xFF)]:
            if (first << 8 | second) <= 0xC67E:
                out.add(ord(bytes([first, second]).decode("big5")))
    return out


first_level = gb(16, 55)
gb2312 = gb(16, 87)
if len(first_level) != 3755 or len(gb2312) != 6763:
    sys.exit("variants_gen.py: GB 2312 has not its 3755 and 3008 characters")
big5 = big5_common()
if len(big5) != 5401:
    sys.exit("variants_gen.py: Big5's common set has not its 5401 characters")
common = gb2312 | big5


def in_gbk(c):
    """Whether GBK has `c`, as Python's GBK codec says (which is what iconv's GBK has too)."""
    try:
        chr(c).encode("gbk")
        return True
    except UnicodeEncodeError:
        return False


sources = {field: {} for field in FIELDS}  # (lower, higher code point) -> the sources
version, rows = unihan.read("Unihan_Variants.txt", FIELDS, folder)
for code, field, value in rows:
    for item in value.split(" "):
        other, _, where = item.partition("<")
        a, b = sorted((code, int(other[2:], 16)))
        if a != b:
            # A link that names no source is Unihan's own: it adds no dictionary to the count.
            sources[field].setdefault((a, b), set()).update(where.split(",") if where else [])


def toneless(written):
    return "".join(c for c in unicodedata.normalize("NFD", written) if c.isascii())


_, rows = unihan.read("Unihan_Readings.txt", ("kMandarin",), folder)
readings = {code: {toneless(w) for w in value.split(" ")} for code, _, value in rows}


def sounds(c):
    """The Mandarin readings of c, tones aside, or else those of its simplified form."""
    return readings.get(c) or readings.get(t2s(c), set())


def rarity(c):
    """0 for a character whose simplified form is of GB 2312's first level, 1 of its second, 2
    for the rest."""
    return 0 if t2s(c) in first_level else 1 if t2s(c) in gb2312 else 2


def share_reading(a, b):
    return bool(sounds(a) & sounds(b))


# Classes by union-find; each root keeps the simplified forms of its common characters, of which
# there may be one at most, and whether it holds a character of GB 2312.
parent = {}


def find(c):
    parent.setdefault(c, c)
    while parent[c] != c:
        parent[c] = parent[parent[c]]
        c = parent[c]
    return c


keys = {}  # root -> simplified forms of the class's common characters
with_gb2312 = set()  # the roots of classes that hold a character of GB 2312


def join(a, b):
    """Joins the classes of a and b unless that puts two common characters that OpenCC keeps
    apart together; says whether they are joined."""
    ra, rb = find(a), find(b)
    if ra == rb:
        return True
    both = keys.get(ra, set()) | keys.get(rb, set())
    if len(both) > 1:
        return False
    parent[rb] = ra
    keys[ra] = both
    keys.pop(rb, None)
    if rb in with_gb2312:
        with_gb2312.discard(rb)
        with_gb2312.add(ra)
    return True


for c in common:
    keys[find(c)] = {t2s(c)}
for c in gb2312:
    with_gb2312.add(find(c))
for c, s in simplified.items():
    if not join(c, s):
        sys.exit(f"variants_gen.py: OpenCC joins common characters in U+{c:X} and U+{s:X}")

seen = set()
dropped = []  # (field, a, b, why)
for field in FIELDS:
    for a, b in sorted(sources[field], key=lambda pair: (not share_reading(*pair),
                                                         -len(sources[field][pair]),
                                                         min(map(rarity, pair)), pair)):
        if (a, b) in seen:
            continue
        seen.add((a, b))
        if (field == "kSemanticVariant" and len(sources[field][a, b]) < 2
                and not share_reading(a, b) and find(a) != find(b)
                and (find(a) in with_gb2312 or find(b) in with_gb2312)):
            dropped.append((field, a, b, "one source, no reading shared"))
        elif not join(a, b):
            dropped.append((field, a, b, None))

if list_dropped:
    for field, a, b, why in dropped:
        if why:
            print(f"U+{a:04X} {chr(a)} U+{b:04X} {chr(b)}  {field}, {why}")
            continue
        how = ("both in GB 2312" if a in gb2312 and b in gb2312 else "both common"
               if a in common and b in common else "both once simplified"
               if t2s(a) in common and t2s(b) in common else "through a chain")
        if a in first_level and b in first_level:
            how += ", both of the first level"
        print(f"U+{a:04X} {chr(a)} U+{b:04X} {chr(b)}  {field}, {how}")
    sys.exit(0)

members = {}
for c in parent:
    members.setdefault(find(c), []).append(c)
table = {}
classes = 0
for root, all in members.items():
    kept = [c for c in all if t2s(c) == c]  # the forms left after OpenCC's t2s
    if len(kept) < 2:
        continue
    classes += 1
    if keys.get(root):
        (member,) = keys[root]
    else:
        member = min(kept, key=lambda c: (c not in targets, not in_gbk(c),
                                          not 0x4E00 <= c <= 0x9FFF, c))
    for c in kept:
        if c != member:
            table[c] = member

guarded = [(a, b) for _, a, b, why in dropped if not why]
both = sum(1 for a, b in guarded if a in gb2312 and b in gb2312)
first = sum(1 for a, b in guarded if a in first_level and b in first_level)
both_common = sum(1 for a, b in guarded if a in common and b in common)
unheard = len(dropped) - len(guarded)
apart = sum(1 for c in table if table[c] in gb2312 and not share_reading(c, table[c]))
print(f"// Generated by src/fold/variants_gen.py from Unicode {version}'s Unihan_Variants.txt, "
      f"fields {', '.join(FIELDS)}, on top of OpenCC's t2s (scripts/tables.sh). Do not edit.")
print(f"// {classes} classes, {len(table)} characters folded to another ({apart} of them to a "
      f"character of GB 2312 with no Mandarin reading in common); {len(dropped)} links dropped: "
      f"{len(guarded)} joining common characters (of GB 2312 or Big5's common set) that OpenCC "
      f"keeps apart, {both_common} of them between two such, {both} between two of GB 2312, "
      f"{first} of its first level; {unheard} of one source between characters that share no "
      f"reading.")
print("constexpr char32_t kVariants[][2] = {")
for k, c in enumerate(sorted(table)):
    print(f"{{0x{c:X}, 0x{table[c]:X}}},", end="\n" if (k + 1) % 6 == 0 else " ")
print("" if len(table) % 6 == 0 else "\n", end="")
print("};")
