#!/usr/bin/env python3
"""Compares tessivar with a plain model of its dialogue on an anthology of your choice.

usage: crosscheck.py BINARY ANTHOLOGY [--queries N] [--seed S] [--loose FOLD_TABLE]
                     [--fuzzy [N]] [--homophones UNIHAN_READINGS] [--poems] [--query]
                     [--pinyin UNIHAN_READINGS] [--words]

Picks random entries (fragments of random lines, whole lines, single characters, text found
nowhere, the empty entry) and random answers to the continue question, runs the program once on
all of them, and compares its output byte for byte with what the model writes.

With --loose the program runs with -l, and the model folds lines and entries as loose search
does, with the program's own tables: FOLD_TABLE (src/fold/fold_table.inc) and, beside it,
punctuation.inc, case_folding.inc and variants.inc. Full-width ASCII becomes ASCII, punctuation
and white space are dropped, letters are case-folded, traditional characters become simplified
and variant forms the member of their class; some entries are then typed in traditional
characters or variant forms, full width or without punctuation, and some are taken
across the line break of a poem's body (the end of one line and the start of the next).

With --fuzzy as well (and --homophones), the program runs with -Z (and --fuzzy=N when N is
given), and a line is a hit when a stretch of folded text that starts in it is within the budget
of the folded entry by edit distance counted in halves (a plain dynamic programme): a character
replaced by a slip costs one half, any other character replaced, left out or added two. A slip
for a character of the entry is a character that reads a syllable near one of its readings, tones
ignored: the same letters, or with z/zh, c/ch, s/sh, n/l swapped at the start, an/ang, en/eng,
in/ing at the end, or both, where some character reads the result. The readings are Unihan's
(UNIHAN_READINGS, read here, not the program's table): an entry's character by its own readings,
a character of the text by those of every character that folds to it. The budget: for an entry
of n characters, 2N halves when N is given, else one for two to four characters, none for one,
and two for every five characters (no more than 18) for more; never over 2 * (ceil(n / 2) - 1) +
1. The hits come fewest halves first, file order among equals. Some entries then have a character
replaced (now and then by a slip), left out or added.

With --loose, --fuzzy or --poems (the reader options) the program reads the anthology as poems,
and the model reads it one way for every mode. A poem starts at a title line, a section heading
(a line that begins with 第, numerals and one of 卷部册集编辑章回, and holds none of ，。？！；)
or the text's start; its body is its lines after its title line or heading (all of them for the
untitled first poem). Without the reader options any line that begins with 第 is a heading.

- An entry is a query: words apart (spaces, tabs, U+3000), NOT words (-词), fields (作者:, 题:,
  loose substrings of a title line's author or title part, whatever the mode); neighbouring plain
  words of Latin letters (pinyin typed apart) are one word; what quotation marks ("", “”, ＂＂)
  hold is one word as typed. Words that fold to nothing, loosely or fuzzily, and fields that
  do, are dropped: with none left the entry asks nothing, with NOT words alone the program asks
  for a word, with a field that takes no word (none after it, or a NOT word or a field) it says
  what the field needs.
- A word is matched exactly inside each line; loosely or fuzzily, across the line breaks of a
  body: its folded lines joined, a line a hit when a match starts in it, fuzzily its cost the
  least over the stretches that start in it, not with an added character. A title line or
  heading line is matched alone; nothing runs past a poem's end.
- One word, no NOT word, no field: its hit lines, title hits first (a title hit: a hit in a
  titled poem's title line whose title part, matched alone, holds the word: its first match, or
  fuzzily its nearest stretch within the budget, which ranks the hit; the whole title, then
  titles that start with it, then other title hits, then the rest; fewest differences first
  within each, file order among equals).
- Several words, a NOT word or a field: the poems (those without a title too) that hold every
  word (a match starting in any line, title line included) and every field (only in a title
  line), and no NOT word, in file order, shown whole
  as with -p, and the tally (the lines that hold a word or a field's match, the poems).

With --poems the program runs with -p: each poem that holds a hit is shown once, whole (from its
title, or its section's heading, down to the next title or heading), and a tally follows. Two of
every three title lines of the anthology then lose their mark, and some headings get a line of
their own under them, so that poems run far longer than an excerpt and some hits stand before
any title of their section.

With --query the entries are given on the command line as -q, all at once, instead of typed: no
preamble, no prompts, no question; the exit status must say whether anything was found. The
program then runs a second time with -c, whose numbers must be the model's.

With --pinyin as well (not with --fuzzy), some entries are a fragment of a line (up to four
characters, now and then sixteen) typed in pinyin, a reading of each character picked at random
from Unicode's Unihan database (the file Unihan_Readings.txt.bz2 given, read here, not the
program's table): apart, with tone numbers, tone marks or neither, or run together without
tones, or as the initials of the readings (zh, ch and sh now and then whole), alone or followed
by the last reading, in capitals now and then. Each run of letters (between spaces, apostrophes
and tone digits) is read one way: as syllables when its letters split into readings (a reading
without a vowel only as the whole run), else, without a tone, as initials when each letter may
start a reading (all but i, u and v) and there are two or more, else as letters; an entry none of whose runs is syllables
or initials is no pinyin. A match then starts where the folded entry does, or where a run of
folded characters starts that spells the runs one after another: syllables by readings, tone as
typed, initials by one character each whose reading starts with it (zh, ch and sh one initial or
two), letters by themselves.

With --words (and --loose or --poems, not --pinyin; matched exactly without --loose, fuzzily
with --fuzzy) the entries are queries made of the anthology's own poems (words of their lines,
titles, authors; several words, NOT words, fields, quoted words, fields that take no word), given
with -q under the options given (-l, -Z, -p). Checked: the numbers of -c (hits, or poems with
-p or for poems), the exit status, and the order of the blocks that -q writes (each known by the
title line of its poem; a hit outside a titled poem may show any).
"""
import bz2
import argparse
import os
import random
import re
import subprocess
import sys
import tempfile
import unicodedata

PROMPT = "\n【Tessivar】请输入诗名或者部分诗句：\n\n>>> "
MORE = "还有更多内容，是否继续？\n直接【回车】继续，其他键退出 >>> "


def lines_of(data):
    text = data.decode("gbk")
    parts = re.split(r"(\r\n|\r|\n)", text)
    lines = []
    for k in range(0, len(parts), 2):
        body = parts[k]
        brk = parts[k + 1] if k + 1 < len(parts) else ""
        if body or brk:
            lines.append(body + ("\n" if brk else ""))
    return lines


NUMERALS = "〇零一二三四五六七八九十百千两0123456789０１２３４５６７８９"
STRICT_HEADING = re.compile(f"第[{NUMERALS}]+[卷部册集编辑章回][^，。？！；]*$")


def is_heading(line, strict):
    """Whether `line` is a section heading: under the reader options (`strict`) by their rule."""
    return bool(STRICT_HEADING.match(line)) if strict else line.startswith("第")


def excerpt(lines, i):
    first = i
    if "【" not in lines[i]:
        for k in range(i - 1, max(-1, i - 30), -1):
            if "【" in lines[k]:
                first = k
                break
    last = i
    while last + 1 < len(lines) and last + 1 <= i + 29 and "【" not in lines[last + 1]:
        last += 1
    return first, last


def make_fold(table_path):
    """The fold of a text, character by character, with the program's tables."""
    def pairs(path):
        with open(path, encoding="utf-8") as f:
            return {int(a, 16): int(b, 16)
                    for a, b in re.findall(r"\{0x([0-9A-F]+), 0x([0-9A-F]+)\}", f.read())}
    folder = os.path.dirname(table_path)
    simple = pairs(table_path)
    variants = pairs(os.path.join(folder, "variants.inc"))
    case = pairs(os.path.join(folder, "case_folding.inc"))
    dropped = set()
    for lo, hi in pairs(os.path.join(folder, "punctuation.inc")).items():
        dropped.update(range(lo, hi + 1))

    def fold(text):
        out = []
        for ch in text:
            c = ord(ch)
            if 0xFF01 <= c <= 0xFF5E:
                c -= 0xFEE0
            if c in dropped:
                continue
            c = case.get(c, c)
            c = simple.get(c, c)
            out.append(chr(variants.get(c, c)))
        return "".join(out)
    # Another form of a folded character: a traditional one, or a variant (异体字).
    other = {v: k for k, v in simple.items()}
    other.update({v: k for k, v in variants.items()})
    return fold, other


TONES = {"\u0304": 1, "\u0301": 2, "\u030c": 3, "\u0300": 4}


def marked(letters, tone):
    """A syllable with its tone marked where pinyin marks it: on a or e, on the o of ou, else on
    the last vowel; ü for v. A syllable without a vowel, or in the neutral tone, is written as it
    is, with its tone number."""
    vowels = [k for k, ch in enumerate(letters) if ch in "aeiouv"]
    if not vowels or tone == 5:
        return f"{letters}{tone}"
    at = next((letters.find(v) for v in ("a", "e", "ou") if v in letters), vowels[-1])
    mark = [m for m, t in TONES.items() if t == tone][0]
    written = letters[:at + 1] + mark + letters[at + 1:]
    return unicodedata.normalize("NFC", written.replace("v", "u\u0308"))


def unmarked(entry):
    """An entry typed apart with tone marks, as tone numbers after each syllable."""
    words = []
    for word in entry.split(" "):
        d = unicodedata.normalize("NFD", word)
        tone = next((t for m, t in TONES.items() if m in d), "")
        words.append("".join(ch for ch in d if ch not in TONES).replace("u\u0308", "v") + str(tone))
    return " ".join(words)


def make_readings(path, fold):
    """The readings of each folded character: (letters, tone) pairs, ü written v, ê as e, tone 5
    for the neutral tone, from the fields kMandarin, kHanyuPinyin, kXHC1983 and kTGHZ2013."""
    readings = {}
    for ch, letters, tone in unihan_readings(path):
        readings.setdefault(fold(ch), set()).add((letters, tone))
    return readings


def spelled_ends(text, a, runs, readings):
    """Where runs of `text` from `a` end that spell `runs` (pinyin_runs()), one after another:
    a run of syllables ((letters, tone), tone 0 for any) covered by the readings of one character
    after another, the last one's tone the run's, a reading without a vowel only as a whole run,
    lüe and nüe typed with u or not; a run of initials by one character for each initial, whose
    reading starts with it; a run of letters by those letters themselves."""
    def fits(reading, run, at):
        typed = run[at:at + len(reading)]
        return typed == reading or (reading in ("lve", "nve") and typed == reading[0] + "ue")

    def steps(kind, letters, at, ch):
        """How many letters of the run from `at` the character `ch` may take, with the tone of
        the reading that takes them."""
        if kind == "letters":
            return {(1, 0)} if ch == letters[at] else set()
        out = set()
        for reading, each in readings.get(ch, ()):
            if kind == "initials":
                out |= {(n, each) for n in (1, 2) if letters[at:at + n] in INITIALS and
                        len(letters) >= at + n and reading.startswith(letters[at:at + n])}
            elif fits(reading, letters, at) and \
                    (any(v in reading for v in "aeiouv") or (at == 0 and len(reading) == len(letters))):
                out.add((len(reading), each))
        return out

    ends, reached = set(), {(0, 0)}
    for e, ch in enumerate(text[a:], a + 1):
        nxt = set()
        for r, at in reached:
            kind, letters, tone = runs[r]
            for n, each in steps(kind, letters, at, ch):
                end = at + n
                if end == len(letters):
                    if kind == "syllables" and tone and each != tone:
                        continue
                    if r + 1 == len(runs):
                        ends.add(e)
                    else:
                        nxt.add((r + 1, 0))
                else:
                    nxt.add((r, end))
        reached = nxt
        if not reached:
            break
    return ends


# What a run of letters without a tone may be read as, letter by letter, when it splits into no
# syllables: the start of a syllable. i, u and v (ü) start none.
INITIALS = {c for c in "abcdefghjklmnopqrstwxyz"} | {"zh", "ch", "sh"}


def splits(letters, syllables):
    """Whether `letters` is syllables one after another (a syllable without a vowel only alone; ü
    typed as u after j, q, x, y, and in lüe and nüe)."""
    def known(piece):
        if piece[:1] in ("j", "q", "x", "y") and piece[1:2] == "v":
            piece = piece[0] + "u" + piece[2:]
        return piece in syllables or piece in ("lue", "nue") and piece[0] + "ve" in syllables

    if letters in syllables:
        return True
    ok = [True] + [False] * len(letters)
    for i in range(len(letters)):
        if ok[i]:
            for j in range(i + 1, min(len(letters), i + 6) + 1):
                piece = letters[i:j]
                if any(v in piece for v in "aeiouv") and known(piece):
                    ok[j] = True
    return ok[-1]


SYLLABLES = {}  # the letters of every reading, by id() of the readings


def pinyin_runs(word, readings):
    """The runs of `word`, each read one way: ("syllables", letters, tone), ("initials", letters,
    0), or ("letters", letters with their tone digit, 0); None when `word` is no pinyin, or when no
    run of it is read as syllables or initials."""
    typed = unmarked(word.lower()) if readings else ""
    if not readings or not re.fullmatch(r"([a-z]+[0-5]?[ ']?)+", typed):
        return None
    if id(readings) not in SYLLABLES:
        SYLLABLES[id(readings)] = {letters for each in readings.values() for letters, _ in each}
    syllables = SYLLABLES[id(readings)]
    runs = []
    for letters, digit in re.findall(r"([a-z]+)([0-5]?)", typed):
        if splits(letters, syllables):
            runs.append(("syllables", letters, 0 if not digit else 5 if digit == "0" else int(digit)))
        elif not digit and len(letters) > 1 and all(c in INITIALS for c in letters):
            runs.append(("initials", letters, 0))
        else:
            runs.append(("letters", letters + digit, 0))
    return runs if any(kind != "letters" for kind, _, _ in runs) else None


def budget(n, asked):
    """The halves of a difference allowed for an entry of n folded characters."""
    cap = 2 * ((n + 1) // 2 - 1) + 1
    if asked is not None:
        return min(2 * asked, cap)
    if n <= 4:
        return 1 if n >= 2 else 0
    return min(2 * min(n // 5, 9), cap)


class Homophones:
    """Which characters are a slip for which, by Unihan's readings (the file at `path`)."""

    STARTS = (("zh", "z"), ("ch", "c"), ("sh", "s"), ("n", "l"))
    ENDS = (("ang", "an"), ("eng", "en"), ("ing", "in"))

    def __init__(self, path, fold):
        self.own, self.folded, self.syllables = {}, {}, set()
        for ch, letters, _ in unihan_readings(path):
            self.own.setdefault(ch, set()).add(letters)
            self.folded.setdefault(fold(ch), set()).add(letters)
            self.syllables.add(letters)
        self.near_of, self.pairs = {}, {}

    def near(self, letters):
        """`letters` and the syllables near it."""
        if letters not in self.near_of:
            starts = {letters}
            for a, b in self.STARTS:
                if letters.startswith(a):
                    starts.add(b + letters[len(a):])
                    break
                if letters.startswith(b):
                    starts.add(a + letters[len(b):])
                    break
            out = set()
            for start in starts:
                out.add(start)
                for a, b in self.ENDS:
                    if start.endswith(a):
                        out.add(start[:-len(a)] + b)
                        break
                    if start.endswith(b):
                        out.add(start[:-len(b)] + a)
                        break
            self.near_of[letters] = {x for x in out if x == letters or x in self.syllables}
        return self.near_of[letters]

    def slip(self, x, y):
        """Whether the text's character `y` is a slip for the entry's character `x`."""
        if (x, y) not in self.pairs:
            near = set().union(*(self.near(r) for r in self.own.get(x, ())))
            self.pairs[(x, y)] = bool(near & self.folded.get(y, set()))
        return self.pairs[(x, y)]


def unihan_readings(path):
    """(character, letters, tone) of every reading of the fields kMandarin, kHanyuPinyin,
    kXHC1983 and kTGHZ2013: ü written v, ê as e, tone 5 for the neutral tone."""
    with bz2.open(path, "rt", encoding="utf-8") as f:
        for line in f:
            parts = line.rstrip("\n").split("\t")
            if len(parts) != 3 or parts[1] not in ("kMandarin", "kHanyuPinyin", "kXHC1983",
                                                     "kTGHZ2013"):
                continue
            for item in parts[2].split():
                for written in item.split(":")[-1].split(","):
                    d = unicodedata.normalize("NFD", written)
                    tone = next((t for m, t in TONES.items() if m in d), 5)
                    letters = "".join(ch for ch in d if ch not in TONES)
                    yield chr(int(parts[0][2:], 16)), \
                        letters.replace("u\u0308", "v").replace("e\u0302", "e"), tone


def replacing(x, y, homophones):
    """What the text's character `y` costs in place of the entry's `x`, in halves."""
    if x == y:
        return 0
    return 1 if homophones and homophones.slip(x, y) else 2


def distance(a, b, homophones=None):
    """The edit distance in halves between `a` (the entry's) and `b`."""
    row = [2 * j for j in range(len(b) + 1)]
    for i, x in enumerate(a, 1):
        new = [2 * i]
        for j, y in enumerate(b, 1):
            new.append(min(row[j - 1] + replacing(x, y, homophones), row[j] + 2, new[j - 1] + 2))
        row = new
    return row[-1]


def starting_costs(pattern, text, homophones=None):
    """For each position of `text`, the least edit distance in halves between `pattern` and a
    stretch of `text` that starts there, not with an added character. Worked from the end, the
    stretch's start is where it ends: `tail` keeps the ways whose last text character is not
    added."""
    far = 2 * (len(pattern) + len(text) + 1)
    col = [2 * i for i in range(len(pattern) + 1)]
    out = [far] * len(text)
    for j in range(len(text) - 1, -1, -1):
        t = text[j]
        tail, new = [far], [0]
        for i in range(1, len(pattern) + 1):
            tail.append(min(col[i - 1] + replacing(pattern[-i], t, homophones), tail[i - 1] + 2))
            new.append(min(tail[i], col[i] + 2, new[i - 1] + 2))
        out[j] = tail[-1]
        col = new
    return out


class Mode:
    """How a word is looked for: exactly (`fold` None), loosely (`fold`, with pinyin when
    `readings`), or fuzzily (`fuzzy`: a budget or "default"). `loose` folds fields and tells what
    folds to nothing, whatever the mode."""

    def __init__(self, fold, fuzzy, readings, loose, homophones=None):
        self.fold, self.fuzzy, self.readings, self.loose = fold, fuzzy, readings, loose
        self.homophones = homophones
        self.texts = {}

    def text(self, line):
        """A line as a word is matched in it."""
        if line not in self.texts:
            bare = line.rstrip("\n")
            self.texts[line] = self.fold(bare) if self.fold else bare
        return self.texts[line]

    def wanted(self, word):
        if not self.fold:
            return word
        # U+FFFD, bytes that were not text, matches no character: a lone surrogate is in no line.
        return self.fold(word).replace("\ufffd", "\udfff") if self.fuzzy else self.fold(word)

    def most(self, wanted):
        return budget(len(wanted), None if self.fuzzy == "default" else self.fuzzy)


def joined_runs(lines, poems):
    """The runs of lines that a loose or fuzzy match may span: each title or heading line
    alone, each body whole."""
    for first, end, _, body in poems:
        for k in range(first, body):
            yield [k]
        yield list(range(body, end))


def word_costs(lines, poems, word, mode):
    """The lines where a match of `word` starts, each with its cost (fuzzily, the least over
    the stretches that start in it): exactly, inside a line; loosely and fuzzily, across the
    line breaks of a body."""
    if not mode.fold:
        return {k: 0 for k, line in enumerate(lines) if word in line}
    wanted, runs = mode.wanted(word), pinyin_runs(word, mode.readings)
    costs = {}
    for run in joined_runs(lines, poems):
        joined, owner = "", []
        for k in run:
            text = mode.text(lines[k])
            joined += text
            owner += [k] * len(text)
        if mode.fuzzy:
            most = mode.most(wanted)
            # No stretch is near when too few of the entry's characters are here at all (each
            # character that differs costs a half at least).
            if sum(min(wanted.count(c), joined.count(c)) for c in set(wanted)) < len(wanted) - most:
                continue
            for at, cost in enumerate(starting_costs(wanted, joined, mode.homophones)):
                if cost <= most:
                    costs[owner[at]] = min(cost, costs.get(owner[at], cost))
            continue
        for at in range(len(joined)):
            if joined.startswith(wanted, at) or \
                    (runs and spelled_ends(joined, at, runs, mode.readings)):
                costs[owner[at]] = 0
    return costs


def title_span(text, word, mode):
    """The match of `word` in `text` (a title, as the mode matches it) alone, as (start, end,
    cost): the first match (the longest of those that start there), or fuzzily the nearest
    stretch within the budget (least cost, the first, the longest); None when there is none."""
    wanted = mode.wanted(word)
    if mode.fuzzy:
        near = [(distance(wanted, text[a:e], mode.homophones), a, -e)
                for a in range(len(text)) for e in range(a + 1, len(text) + 1)]
        near = [n for n in near if n[0] <= mode.most(wanted)]
        if not near:
            return None
        cost, a, e = min(near)
        return a, -e, cost
    runs = pinyin_runs(word, mode.readings) if mode.fold else None
    for a in range(len(text)):
        ends = spelled_ends(text, a, runs, mode.readings) if runs else set()
        if text.startswith(wanted, a):
            ends.add(a + len(wanted))
        if ends:
            return a, max(ends), 0
    return None


def title_rank(line, word, mode, cost):
    """How a hit of `cost` in a title line ranks, by the match of `word` measured again within
    the title alone (so not one that runs on into the author): (0, its cost) when that is the
    whole title, (1, its cost) when it starts it, (2, its cost) when it is elsewhere in it, and
    (3, `cost`) when the title holds none (no title hit)."""
    text = mode.text(title_parts(line)[0])
    span = title_span(text, word, mode)
    if span is None:
        return 3, cost
    a, e, within = span
    if mode.loose(text[:a]):
        return 2, within
    return (1 if mode.loose(text[e:]) else 0), within


def asked(lines, entry, mode):
    """What `entry` asks under the reader options: ("nothing", []), ("no word", []), ("no value",
    []) for a field that takes no word, ("lines",
    hit lines in the order shown: title hits first, the whole title, then titles that start with
    the word, then other title hits, then the rest; fewest differences first within each, file
    order among equals) or ("poems", first lines of the poems that hold every word (a
    match starting in any line) and field and no NOT word, in file order, and the number of
    their lines that hold a word or a field)."""
    poems, poem_of, _ = read(lines)
    terms, bare, _ = parse_query(entry)
    if bare:
        return "no value", [], 0
    terms = [t for t in terms if mode.loose(t[0]) or not (mode.fold or t[1])]
    positive = [t for t in terms if not t[2]]
    if not terms:
        return "nothing", [], 0
    if not positive:
        return "no word", [], 0
    if len(terms) == 1 and not terms[0][1]:
        word = terms[0][0]
        costs = word_costs(lines, poems, word, mode)

        def rank(k):
            first, _, titled, _ = poems[poem_of[k]]
            return title_rank(lines[k], word, mode, costs[k]) if k == first and titled \
                else (3, costs[k])
        hits = sorted(costs, key=lambda k: rank(k) + (k,))
        return "lines", hits, len(hits)
    found = {t: word_costs(lines, poems, t[0], mode) for t in terms if not t[1]}

    def holds(n, term):
        first, end, titled, _ = poems[n]
        if not term[1]:
            return any(k in found[term] for k in range(first, end))
        if not titled:
            return False
        part = title_parts(lines[first])[0 if term[1] == "title" else 1]
        return mode.loose(term[0]) in mode.loose(part)
    shown, held = [], 0
    for n, (first, end, titled, _) in enumerate(poems):
        if all(holds(n, t) != t[2] for t in terms):
            shown.append(first)
            held += sum(1 for k in range(first, end)
                        if any(k in found[t] for t in positive if not t[1])
                        or (k == first and any(t[1] for t in positive)))
    return "poems", shown, held


def lengthened(lines, rng):
    """The anthology with longer poems: most titles lose their mark, and a few headings get a
    line under them that no title precedes."""
    out = []
    for line in lines:
        if "【" in line and rng.randrange(3):
            line = line.replace("【", "〖")
        out.append(line)
        if line.startswith("第") and rng.randrange(2):
            out.append("卷首无题之句，明月在天。\n")
    return out


MEMO = {}


def blocks(lines, entry, mode, poems, reader):
    """What an entry asks, its hit blocks in the order shown, the number of hits (lines that
    hold a word), and of poems shown."""
    key = (entry, mode.fuzzy, poems, reader)
    if key not in MEMO:
        MEMO[key] = shown_blocks(lines, entry, mode, poems, reader)
    return MEMO[key]


READ = {}


def read(lines):
    """The poems (poems_of()), the poem of each line, and the heading above each line (or
    None) without the reader options and with them, worked out once."""
    if id(lines) not in READ:
        poems = poems_of(lines)
        poem_of = [n for n, (first, end, _, _) in enumerate(poems) for _ in range(first, end)]
        above = {}
        for strict in (False, True):
            last, above[strict] = None, []
            for k, line in enumerate(lines):
                last = k if is_heading(line, strict) else last
                above[strict].append(last)
        READ[id(lines)] = poems, poem_of, above
    return READ[id(lines)]


def shown_blocks(lines, entry, mode, poems, reader):
    if not reader:
        kind, hits = ("lines", [i for i, line in enumerate(lines) if entry in line]) if entry \
            else ("nothing", [])
        held = len(hits)
    else:
        kind, hits, held = asked(lines, entry, mode)
    whole = poems or kind == "poems"
    shown, seen = [], set()
    every, poem_of, above = read(lines)
    for i in hits:
        if whole:
            first, end, _, _ = every[poem_of[i]]
            last = end - 1
            if first in seen:
                continue
            seen.add(first)
        else:
            first, last = excerpt(lines, i)
            if reader:  # a heading starts a poem too: the excerpt stays inside the hit's
                start, end, _, _ = every[poem_of[i]]
                first, last = max(first, start), min(last, end - 1)
        heading = above[reader][i]
        # Under the reader options a block that starts with its heading shows it once.
        block = "\n" if heading is None else ("" if reader and heading == first
                                              else lines[heading] + "\n")
        block += "".join(lines[j] + "\n" for j in range(first, last + 1))
        shown.append(block + "*" * 32 + "\n")
    return kind, shown, held, len(seen)


def visible(text):
    """`text` as the program echoes it: control characters written out."""
    def one(c):
        n = ord(c)
        if n == 0x1B:
            return "\\e"
        if n < 0x20 or n == 0x7F:
            return f"\\x{n:02X}"
        if 0x80 <= n <= 0x9F:
            return f"\\u{n:04X}"
        return c
    return "".join(one(c) for c in text)


def tally(entry, hits, poems, mode):
    if hits:
        return f"共找到 {hits} 处，在 {poems} 首诗中。\n"
    hint = ("" if mode.fuzzy is not None else "可以试试 -Z（模糊查找：容许错字、漏字、多字）。\n"
            if mode.fold else
            "可以试试 -l（宽松查找：繁简、标点、全角半角都不管）或 -Z（模糊查找）。\n")
    return f"没有找到“{visible(entry)}”。\n" + hint


NEEDS_WORD = "至少要有一个要找的词（不带“-”的词）。\n"


def model(lines, entries, answers, mode, poems=False):
    reader = bool(mode.fold) or poems
    out = []
    k = 0
    while True:
        if k >= len(lines) or is_heading(lines[k], reader):
            break
        k += 1
    out.append("".join(lines[:k]) + "=" * 48 + "\n")
    answers = iter(answers)
    for entry in entries:
        out.append(PROMPT)
        out.append("*" * 48 + "\n")
        kind, shown, hits, count = blocks(lines, entry, mode, poems, reader)
        if kind in ("no word", "no value"):
            out.append(lacking(entry))
        if kind != "lines" and kind != "poems":
            continue
        for n, block in enumerate(shown):
            if n and n % 2 == 0:
                out.append(MORE)
                if next(answers):
                    break
                out.append("*" * 32 + "\n")
            out.append(block)
        else:
            if poems or kind == "poems":
                out.append(tally(entry, hits, count, mode))
    out.append(PROMPT + "\n")
    return "".join(out)


def one_shot(lines, entries, mode, poems=False):
    """What -q writes for the entries, what -q with -c writes, and their exit status."""
    reader = bool(mode.fold) or poems
    out, counts, status = [], [], 1
    for entry in entries:
        kind, shown, hits, count = blocks(lines, entry, mode, poems, reader)
        out.append("*" * 48 + "\n")
        if kind in ("no word", "no value"):
            out.append(lacking(entry))
        out.extend(shown)
        whole = poems or kind == "poems"
        if kind in ("lines", "poems") and whole:
            out.append(tally(entry, hits, count, mode))
        label = visible(entry) + "：" if len(entries) > 1 else ""
        counts.append(f"{label}{count if whole else hits}\n")
        status = 0 if hits else status
    return "".join(out), "".join(counts), status


def section_heading(line):
    """Whether a line is a section heading under the reader options."""
    return is_heading(line, True)


def poems_of(lines):
    """The poems under the reader options: (first line, end, titled, body's first line)."""
    starts = [k for k, line in enumerate(lines)
              if k == 0 or "【" in line or section_heading(line.rstrip("\n"))]
    out = []
    for n, first in enumerate(starts):
        end = starts[n + 1] if n + 1 < len(starts) else len(lines)
        marked = "【" in lines[first] or section_heading(lines[first].rstrip("\n"))
        out.append((first, end, "【" in lines[first], first + 1 if marked else first))
    return out


def latin(word):
    """Whether `word` is typed as pinyin is: Latin letters (ASCII, full width, with tone marks),
    tone digits, apostrophes and colons, a letter among them."""
    def allowed(c):
        n = ord(c)
        return c.isascii() and (c.isalnum() or c in "':") or 0xFF10 <= n <= 0xFF19 or \
            0xFF21 <= n <= 0xFF3A or 0xFF41 <= n <= 0xFF5A or \
            (0xC0 <= n <= 0x2AF and n not in (0xD7, 0xF7)) or 0x300 <= n <= 0x36F
    return all(allowed(c) for c in word) and \
        any(not (c.isdigit() or c in "':" or 0x300 <= ord(c) <= 0x36F) for c in word)


QUOTES = {'"': '"', "“": "”", "＂": "＂"}
FIELDS = {"作者:": "author", "作者：": "author", "题:": "title", "题：": "title"}
SEPARATOR = re.compile("[ \t\u3000]")


def query_words(entry):
    """The words of a query as typed: (start, typed, minus, field marker, text, quoted). A word
    may begin with a minus (not alone), then a field's marker; then a quotation mark whose closing
    mark follows makes the text what they hold, up to the closing mark, which ends the word."""
    words, at = [], 0
    while at < len(entry):
        if SEPARATOR.match(entry, at):
            at += 1
            continue
        start = at
        minus = entry[at] if entry[at] in "-－" and at + 1 < len(entry) and \
            not SEPARATOR.match(entry, at + 1) else ""
        at += len(minus)
        marker = next((m for m in FIELDS if entry.startswith(m, at)), "")
        at += len(marker)
        close = QUOTES.get(entry[at:at + 1])
        end = entry.find(close, at + 1) if close else -1
        if end >= 0:
            text, at, quoted = entry[at + 1:end], end + 1, True
        else:
            stop = SEPARATOR.search(entry, at)
            stop = stop.start() if stop else len(entry)
            text, at, quoted = entry[at:stop], stop, False
        words.append((start, entry[start:at], minus, marker, text, quoted))
    return words


def parse_query(entry):
    """The terms of a query: (text, field, negated), field "" for any line; the first field that
    takes no word, (typed, field, the next word as typed, as a NOT term of the field, quoted as
    its text) or None; the first NOT term that took letters, as typed, or "". A field with
    nothing after its colon takes the next word, unless that is a NOT term or a field; plain
    words of letters go on a term of letters before them, whatever that term is, unless either
    is quoted."""
    terms, bare, joined = [], None, ["", None]
    letters, pending, last_start = False, None, 0

    def no_value(field, after):
        nonlocal bare
        if bare:
            return
        typed = field[2] + field[3]
        as_not = quoted = ""
        if after and after[2] and not after[3]:
            as_not = after[2] + field[3] + after[1][len(after[2]):]
            text = after[2] + after[4]
            marks = "“”" if '"' in text else '""'
            quoted = typed + marks[0] + text + marks[1]
        bare = (typed, FIELDS[field[3]], after[1] if after else "", as_not, quoted)

    for word in query_words(entry):
        start, typed, minus, marker, text, quoted = word
        if pending:
            field, pending = pending, None
            if not minus and not marker:
                if text:
                    terms.append((text, FIELDS[field[3]], bool(field[2])))
                    letters, last_start = not quoted and latin(text), field[0]
                else:
                    no_value(field, word)
                    letters = False
                continue
            no_value(field, word)
        if marker and not text:
            if quoted:
                no_value(word, None)
            else:
                pending = word
            letters = False
            continue
        if not text:
            letters = False
            continue
        if letters and not minus and not marker and not quoted and latin(text):
            terms[-1] = (terms[-1][0] + " " + text,) + terms[-1][1:]
            if terms[-1][2] and joined[1] in (None, len(terms) - 1):
                joined = [entry[last_start:start + len(typed)], len(terms) - 1]
            continue
        terms.append((text, FIELDS.get(marker, ""), bool(minus)))
        letters, last_start = not quoted and latin(text), start
    if pending:
        no_value(pending, None)
    return terms, bare, joined[0]


def lacking(entry):
    """What the program writes for a query that asks for nothing though it holds words."""
    _, bare, joined = parse_query(entry)
    if bare:
        typed, field, after, as_not, quoted = bare
        what = "作者" if field == "author" else "诗题"
        head = f"“{visible(typed)}”后面要有{what}"
        if not as_not:
            return head + f"，如 {visible(typed)}{'李白' if field == 'author' else '静夜思'}。\n"
        return head + f"（“{visible(after)}”是不要的词）。不要这个{what}，请写 {visible(as_not)}。\n"
    if not joined:
        return NEEDS_WORD
    return (NEEDS_WORD[:-2] + f"：后面连着的拼音都算进了不要的词“{visible(joined)}”里。"
            '要找别的词时，请把不要的词放在最后，或者给它加上引号，如 li bai -du fu 或 -"du fu" li bai。\n')


def title_parts(line):
    """A title line's title and author parts."""
    line = line.rstrip("\n")
    rest = line[line.index("【") + 1:]
    close = rest.find("】")
    return (rest, "") if close < 0 else (rest[:close], rest[close + 1:])


def words_model(lines, entry, mode, poems_option):
    """The count -c writes for a query, and the title lines of the blocks -q writes, in order
    (None: any)."""
    poems, poem_of, _ = read(lines)
    key = lambda k: lines[poems[poem_of[k]][0]] if poems[poem_of[k]][2] else None  # noqa: E731
    kind, hits, _ = asked(lines, entry, mode)
    if kind == "lines" and not poems_option:
        # An excerpt shows its poem's title only when that stands close enough above the hit.
        firsts = [excerpt(lines, k)[0] for k in hits]
        return len(hits), [lines[k] if "【" in lines[k] else None for k in firsts]
    shown, seen = [], set()
    for k in hits:
        if poem_of[k] not in seen:
            seen.add(poem_of[k])
            shown.append(k)
    return len(shown), [key(k) for k in shown]




def shown_keys(output):
    """The title line of each block of each entry that -q wrote (None: the block holds none)."""
    entries = []
    block = []
    for line in output.splitlines():
        if line == "*" * 48:
            entries.append([])
            block = []
        elif line == "*" * 32:
            entries[-1].append(next((t + "\n" for t in block if "【" in t), None))
            block = []
        else:
            block.append(line)
    return entries


def word_entries(lines, rng, count):
    """Queries made of the anthology's own poems."""
    def texts(p):
        return [t for t in (lines[k].rstrip("\n").replace("　", "") for k in range(p[3], p[1]))
                if t]

    def verse(p):
        """A fragment of one of the poem's body lines."""
        t = rng.choice(texts(p))
        return t[rng.randrange(len(t)):][:rng.randint(1, 3)]

    poems = [p for p in poems_of(lines) if p[2] and texts(p)]
    entries = []
    for _ in range(count):
        this = rng.choice(poems)
        first = this[0]
        other = rng.choice(poems)
        title, author = title_parts(lines[first])
        kind = rng.randrange(12)
        if kind == 0:
            entry = verse(this)
        elif kind == 1:
            entry = title if rng.randrange(2) else title[:rng.randint(1, max(1, len(title)))]
        elif kind == 2:
            entry = f"{verse(this)} {verse(this)}"
        elif kind == 3:
            entry = f"{verse(this)}\u3000{verse(other)}"
        elif kind == 4:
            entry = f"{verse(this)} {rng.choice('-－')}{verse(other)}"
        elif kind == 5:
            entry = f"作者{rng.choice(':：')}{author[:rng.randint(1, 3)]}"
        elif kind == 6:
            entry = f"题{rng.choice(':：')}{title[:2]} {verse(this)}"
        elif kind == 7:
            entry = f"-作者:{title_parts(lines[other[0]])[1]} {verse(this)}"
        elif kind == 8:
            # A phrase with a space in it, quoted: as typed, it is not in the poem.
            t = verse(this)
            cut = rng.randint(0, len(t))
            entry = rng.choice(('"{}"', "“{}”", "＂{}＂")).format(f"{t[:cut]} {t[cut:]}")
        elif kind == 9:
            entry = f"{rng.choice('-－')}“{verse(other)} {verse(other)}” {verse(this)}"
        elif kind == 10:
            entry = f'{verse(this)} 作者{rng.choice(":：")} "{author[:rng.randint(1, 3)]}"'
        else:
            # A field that takes no word: at the end, or before a NOT word.
            entry = rng.choice((f"{verse(this)} 题:", f"题: -{verse(other)} {verse(this)}"))
        entries.append(entry)
    return entries


def check_words(args, lines, data, mode, rng):
    entries = [e for e in word_entries(lines, rng, args.queries)
               if any(not t[2] for t in parse_query(e)[0] if mode.loose(t[0]))]
    options = (["-l"] if args.loose else []) + fuzzy_options(args) + (["-p"] if args.poems else [])
    expected = [words_model(lines, entry, mode, args.poems) for entry in entries]
    counts = "".join(f"{visible(e)}：{n}\n" for e, (n, _) in zip(entries, expected))
    status = 0 if any(n for n, _ in expected) else 1
    with tempfile.TemporaryDirectory() as folder:
        with open(os.path.join(folder, "Tessivar.txt"), "wb") as f:
            f.write(data)
        command = [os.path.abspath(args.binary), "--no-config"] + options + \
            [item for entry in entries for item in ("-q", entry)]
        env = dict(os.environ, LC_ALL="C.UTF-8")
        done = subprocess.run(command, cwd=folder, capture_output=True, env=env)
        counted = subprocess.run(command + ["-c"], cwd=folder, capture_output=True, env=env)
    got = counted.stdout.decode("utf-8", "replace")
    if (got, counted.returncode) != (counts, status):
        wrong = [f"{e!r}: {g!r}, the model {m!r}" for e, g, m in
                 zip(entries, got.splitlines(), counts.splitlines()) if g != m]
        print(f"with -c: status {counted.returncode}, the model {status}; {wrong[:5]}")
        return 1
    keys = shown_keys(done.stdout.decode("utf-8", "replace"))
    for entry, (_, want), have in zip(entries, expected, keys + [[]] * len(entries)):
        wrong = [n for n, (w, h) in enumerate(zip(want, have)) if w is not None and w != h]
        if len(want) != len(have) or wrong:
            at = wrong[0] if wrong else min(len(want), len(have))
            print(f"the blocks of {entry!r} from block {at}: {have[at:at + 3]}, "
                  f"the model {want[at:at + 3]} ({len(have)} and {len(want)} blocks)")
            return 1
    print(f"same counts and blocks for {len(entries)} queries")
    return 0


def fuzzy_options(args):
    if args.fuzzy is None:
        return []
    return ["-Z"] + ([] if args.fuzzy == "default" else [f"--fuzzy={args.fuzzy}"])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("anthology")
    parser.add_argument("--queries", type=int, default=30)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--loose", metavar="FOLD_TABLE")
    parser.add_argument("--pinyin", metavar="UNIHAN_READINGS")
    parser.add_argument("--fuzzy", nargs="?", const="default", type=lambda v: v if v == "default"
                        else int(v))
    parser.add_argument("--homophones", metavar="UNIHAN_READINGS")
    parser.add_argument("--poems", action="store_true")
    parser.add_argument("--query", action="store_true")
    parser.add_argument("--words", action="store_true")
    parser.add_argument("--fold-table", default=os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "src", "fold", "fold_table.inc"),
        help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.words and (not (args.loose or args.poems) or args.pinyin):
        parser.error("--words needs --loose FOLD_TABLE or --poems, and not --pinyin")
    if args.fuzzy is not None and not (args.loose and args.homophones):
        parser.error("--fuzzy needs --loose FOLD_TABLE and --homophones UNIHAN_READINGS")
    if args.pinyin and (not args.loose or args.fuzzy is not None):
        parser.error("--pinyin needs --loose FOLD_TABLE, and not --fuzzy")
    fold, traditional = make_fold(args.loose) if args.loose else (None, {})
    # What folds to nothing is told by the loose fold whatever the mode: the program's tables
    # beside this script when no other is given.
    loose = fold or make_fold(args.fold_table)[0]
    rng = random.Random(args.seed)
    with open(args.anthology, "rb") as f:
        data = f.read()
    lines = lines_of(data)
    if args.poems:
        lines = lengthened(lines, rng)
        data = "".join(line.replace("\n", "\r\n") for line in lines).encode("gbk")
    readings = make_readings(args.pinyin, fold) if args.pinyin else None
    homophones = Homophones(args.homophones, fold) if args.fuzzy is not None else None
    mode = Mode(fold, args.fuzzy, readings, loose, homophones)
    if args.words:
        return check_words(args, lines, data, mode, rng)
    entries = []
    # Characters to type as slips: those of the anthology.
    slip_choices = sorted({c for line in lines for c in line if "\u4e00" <= c <= "\u9fff"})
    for _ in range(args.queries):
        at = rng.randrange(len(lines))
        line = lines[at].rstrip("\n")
        kind = rng.randrange(5)
        after = lines[at + 1].rstrip("\n") if at + 1 < len(lines) else ""
        body = all(text and "【" not in text and not section_heading(text) for text in (line, after))
        if kind == 0 or not line:
            entries.append(rng.choice(["", "电脑", "月", "第", "【", " "]))
        elif kind == 1:
            entries.append(line)
        elif fold and body and rng.random() < 0.4:
            # Across the line break of a body: the end of this line and the start of the next.
            entries.append(line[-rng.randint(1, 4):] + after[:rng.randint(1, 4)])
        else:
            a = rng.randrange(len(line))
            entries.append(line[a:a + rng.randint(1, 6)])
        if fold and rng.random() < 0.5:
            # Typed otherwise: traditional characters, full-width letters, no punctuation.
            entries[-1] = "".join(chr(traditional.get(ord(ch), ord(ch))) for ch in entries[-1]
                                  if unicodedata.category(ch)[0] != "P")
        # Up to four characters, and now and then sixteen: run together, those split in many ways.
        most = rng.choice((4, 4, 4, 16))
        fragment = [readings.get(ch) for ch in fold(line[rng.randrange(len(line)):])[:most]] \
            if readings and line else []
        if fragment and all(fragment) and rng.random() < 0.5:
            # In pinyin: a reading of each character, written one of the usual ways.
            picked = [rng.choice(sorted(each)) for each in fragment]
            style = rng.randrange(7)

            def initial(letters):
                return letters[:2] if letters[:2] in INITIALS and rng.random() < 0.5 \
                    else letters[0]

            if style == 5:
                # Initials: the first letter of each reading, zh, ch and sh now and then whole.
                entries[-1] = "".join(initial(letters) for letters, _ in picked)
            elif style == 6:
                # Initials, then the last reading as a syllable, now and then after a run that
                # is neither (found only as those letters).
                entries[-1] = "".join(initial(letters) for letters, _ in picked[:-1]) + " " + \
                    rng.choice(("", "", "iu ")) + picked[-1][0]
            elif style == 4:
                entries[-1] = " ".join(marked(letters, tone) for letters, tone in picked)
            elif style == 0:
                entries[-1] = " ".join(letters for letters, _ in picked)
            elif style == 1:
                entries[-1] = " ".join(f"{letters}{tone}" for letters, tone in picked)
            elif style == 2:
                entries[-1] = "'".join(letters for letters, _ in picked)
            else:
                entries[-1] = "".join(letters for letters, _ in picked)
            if rng.random() < 0.2:
                entries[-1] = entries[-1].upper()
        if args.fuzzy is not None and entries[-1]:
            # A few characters replaced (now and then by a slip), left out or added.
            typed = list(entries[-1])
            for _ in range(rng.randrange(4)):
                at = rng.randrange(len(typed) + 1)
                other = rng.choice(line) if line else "月"
                kind = rng.randrange(3)
                if kind == 0 and at < len(typed) and rng.random() < 0.5:
                    slips = [c for c in slip_choices if homophones.slip(fold(typed[at]), c)]
                    typed[at] = rng.choice(slips) if slips else other
                elif kind == 0 and at < len(typed):
                    typed[at] = other
                elif kind == 1 and at < len(typed) and len(typed) > 1:
                    del typed[at]
                else:
                    typed.insert(at, other)
            entries[-1] = "".join(typed)
    # Answers: mostly Enter, now and then something else.
    answers = ["" if rng.random() < 0.8 else rng.choice(["n", " ", "否"]) for _ in range(100000)]
    options = (["-l"] if fold else []) + fuzzy_options(args)
    if args.poems:
        options.append("-p")
    if args.query:
        # The command line takes no empty entry.
        entries = [entry for entry in entries if entry]
        expected, counts, status = one_shot(lines, entries, mode, args.poems)
        options += [item for entry in entries for item in ("-q", entry)]
        feed = []
    else:
        expected, status = model(lines, entries, answers, mode, args.poems), 0
        # Feed entries and answers in the order the dialogue asks for them.
        feed, it = [], iter(answers)
        for entry in entries:
            feed.append(entry)
            shown = blocks(lines, entry, mode, args.poems, bool(fold) or args.poems)[1]
            for n in range(1, len(shown)):
                if n % 2 == 0:
                    answer = next(it)
                    feed.append(answer)
                    if answer:
                        break
    with tempfile.TemporaryDirectory() as folder:
        with open(os.path.join(folder, "Tessivar.txt"), "wb") as f:
            f.write(data)
        command = [os.path.abspath(args.binary), "--no-config"] + options
        env = dict(os.environ, LC_ALL="C.UTF-8")
        done = subprocess.run(command, cwd=folder, input=("\n".join(feed) + "\n").encode("utf-8"),
                              capture_output=True, env=env)
        if args.query:
            counted = subprocess.run(command + ["-c"], cwd=folder, capture_output=True, env=env)
            if (counted.stdout.decode("utf-8", "replace"), counted.returncode) != (counts, status):
                print(f"with -c: {counted.stdout[:200]!r}, status {counted.returncode}; "
                      f"the model: {counts[:200]!r}, status {status}")
                return 1
    if done.returncode != status:
        print(f"exit status {done.returncode}, the model says {status}")
        return 1
    got = done.stdout.decode("utf-8", "replace")
    if got == expected:
        print(f"same output for {len(entries)} entries ({len(expected)} characters)")
        return 0
    at = next(k for k in range(min(len(got), len(expected))) if got[k] != expected[k]) \
        if got[:len(expected)] != expected[:len(got)] else min(len(got), len(expected))
    print(f"outputs differ at character {at}:")
    print("  model:  ", repr(expected[max(0, at - 200):at + 200]))
    print("  program:", repr(got[max(0, at - 200):at + 200]))
    return 1


if __name__ == "__main__":
    sys.exit(main())
