"""End-to-end cases: an anthology, what the reader types, and what the program must show.

Every text here is UTF-8. The runner writes `anthology` to Tessivar.txt in GBK with CR LF line
ends (as Windows writes it) unless the case gives `raw` bytes; `file` may instead be "missing"
or "directory"; `files` are further files, by path in the case's folder. `input` goes to
standard input as it stands; `output` is compared byte for byte, and so is `error` with standard
error (empty unless given; `windows_error` instead for the Windows build, where it differs).
`memory` bounds the program's peak memory to that many times the file's size and 64 MiB;
`address_space` runs it with no more address space than that many bytes (neither under the
sanitizers, which need memory of their own).
"""

import signal

P = "\n【Tessivar】请输入诗名或者部分诗句：\n\n>>> "  # the query prompt
E = "*" * 48 + "\n"  # the entry rule, as a line
R = "*" * 32 + "\n"  # the hit rule, as a line
Q = "还有更多内容，是否继续？\n直接【回车】继续，其他键退出 >>> "  # the continue question
RULE = "=" * 48 + "\n"  # the preamble rule
ERROR = "文件错误，没有找到Tessivar.txt,或者编码/内容有误！\n"


def why(reason, name="Tessivar.txt"):
    """The line on standard error that follows the file error."""
    return f"tessivar：{name}：{reason}。\n"


def invalid_from(ordinal, codepage="GBK"):
    """The reason for a file whose bytes stop being text at byte `ordinal` (the first is 1)."""
    return why(f"第 {ordinal} 字节起不是 {codepage} 文字")


MISSING, NOT_REGULAR, UNREADABLE, SHRUNK = (why("没有这个文件"), why("不是普通文件"), why("读不了"),
                                            why("文件变短了"))

POEMS = """唐诗选
输入诗名或诗句即可检索。
第一卷　五言绝句
【静夜思】李白
床前明月光，疑是地上霜。
举头望明月，低头思故乡。

【登鹳雀楼】王之涣
白日依山尽，黄河入海流。
欲穷千里目，更上一层楼。

第二卷　七言绝句
【早发白帝城】李白
朝辞白帝彩云间，千里江陵一日还。
两岸猿声啼不住，轻舟已过万重山。
"""
PREAMBLE = "唐诗选\n输入诗名或诗句即可检索。\n"
JINGYESI = "第一卷　五言绝句\n\n【静夜思】李白\n\n床前明月光，疑是地上霜。\n\n举头望明月，低头思故乡。\n\n\n\n"
H1 = "第一卷　五言绝句\n\n"
H2 = "第二卷　七言绝句\n\n"
# The poem reaches down across the next heading, up to the line before the next title.
DENG_POEM = "【登鹳雀楼】王之涣\n\n白日依山尽，黄河入海流。\n\n欲穷千里目，更上一层楼。\n\n\n\n" + H2
DENG = H1 + DENG_POEM
# Under the reader options a heading starts a poem: the excerpt stops above it.
DENG_READER = H1 + DENG_POEM[:-len(H2)]
ZAOFA = "第二卷　七言绝句\n\n【早发白帝城】李白\n\n朝辞白帝彩云间，千里江陵一日还。\n\n两岸猿声啼不住，轻舟已过万重山。\n\n"

CASES = [
    dict(name="a session: two hits, an empty entry, end of input",
         anthology=POEMS, input="明月\n\n",
         output=PREAMBLE + RULE + P + E + JINGYESI + R + JINGYESI + R + P + E + P + "\n"),
    dict(name="two hits in two sections, no question",
         anthology=POEMS, input="千里\n", output=PREAMBLE + RULE + P + E
         + DENG + R + ZAOFA + R + P + "\n"),
    # 一 is in the first heading, in 登鹳雀楼 and in 早发白帝城.
    dict(name="three hits: Enter goes on", anthology=POEMS, input="一\n\n",
         output=PREAMBLE + RULE + P + E + H1 + H1 + R + DENG + R + Q + R + ZAOFA + R + P + "\n"),
    dict(name="three hits: any text declines", anthology=POEMS, input="一\nq\n",
         output=PREAMBLE + RULE + P + E + H1 + H1 + R + DENG + R + Q + P + "\n"),
    dict(name="end of input at the continue question", anthology=POEMS, input="一\n",
         output=PREAMBLE + RULE + P + E + H1 + H1 + R + DENG + R + Q + "\n"),
    dict(name="a hit in a heading reaches back to the poem above", anthology=POEMS,
         input="七言\n", output=PREAMBLE + RULE + P + E + H2 + DENG_POEM + R + P + "\n"),
    dict(name="entries end at LF; a CR before it is dropped", anthology=POEMS,
         input="白帝城\r\n",
         output=PREAMBLE + RULE + P + E + ZAOFA + R + P + "\n"),
    dict(name="last entry without a line break", anthology=POEMS, input="黄河",
         output=PREAMBLE + RULE + P + E + DENG + R + P + "\n"),
    dict(name="a byte that starts no character matches nothing", anthology=POEMS,
         input=b"\xac\n",  # the last byte of 第 in UTF-8
         output=PREAMBLE + RULE + P + E + P + "\n"),
    dict(name="no input at all", anthology=POEMS, input="", output=PREAMBLE + RULE + P + "\n"),
    dict(name="a hit before the first heading", anthology=POEMS, input="检索\n",
         output=PREAMBLE + RULE + P + E + "\n输入诗名或诗句即可检索。\n\n第一卷　五言绝句\n\n" + R
         + P + "\n"),
    dict(name="no heading and no final break", raw="序\r\n无题".encode("gbk"), input="无题\n",
         output="序\n无题" + RULE + P + E + "\n无题\n" + R + P + "\n"),
    dict(name="first line is a heading", anthology="第一卷\n【题】\n", input="",
         output=RULE + P + "\n"),
    dict(name="missing file", file="missing", input="明月\n", output=ERROR, error=MISSING,
         status=2),
    dict(name="a directory named Tessivar.txt", file="directory", input="", output=ERROR,
         error=NOT_REGULAR, status=2),
    dict(name="empty file", raw=b"", input="明月\n", output=RULE),
    dict(name="invalid byte at the very end", raw=POEMS.encode("gbk") + b"\xff", input="",
         output=ERROR, error=invalid_from(len(POEMS.encode("gbk")) + 1), status=2),
    dict(name="a character cut off by the end", raw=POEMS.encode("gbk") + b"\xb5", input="",
         output=ERROR, error=invalid_from(len(POEMS.encode("gbk")) + 1), status=2),
    dict(name="invalid at the first byte", raw=b"\xff" + POEMS.encode("gbk"), input="",
         output=ERROR, error=invalid_from(1), status=2),
]

# A file saved as UTF-8, read without -e utf-8: where it looks like UTF-8 (valid throughout, or
# starting with UTF-8's byte-order mark, whatever follows), the reason says so; standard output is
# the file error alone, as for any file that is not text. 唐诗选 in UTF-8 is E5 94 90 E8 AF 97
# E9 80 89: GBK reads four characters of two bytes, then 89 before CR starts none (byte 9).
UTF8_HINT = "（看起来是 UTF-8 文件，请加 -e utf-8）"
POEMS_UTF8 = POEMS.replace("\n", "\r\n").encode("utf-8")
BOM = b"\xef\xbb\xbf"


def looks_utf8(ordinal, codepage="GBK"):
    return why(f"第 {ordinal} 字节起不是 {codepage} 文字{UTF8_HINT}")


CASES += [
    dict(name="UTF-8 without -e: the reason says it looks like UTF-8", raw=POEMS_UTF8, input="",
         output=ERROR, error=looks_utf8(9), status=2),
    # EF BB and BF E5 are GBK characters, and so is 80, the euro sign.
    dict(name="UTF-8 with a byte-order mark without -e", raw=BOM + POEMS_UTF8, input="明月\n",
         output=ERROR, error=looks_utf8(12), status=2),
    dict(name="a byte-order mark, then bytes that are not UTF-8, without -e",
         raw=BOM + POEMS_UTF8 + b"\xff", input="", output=ERROR, error=looks_utf8(12), status=2),
    dict(name="ASCII but for one byte that is no UTF-8: no hint", raw=b"abc\r\n\xff\r\n",
         input="", output=ERROR, error=invalid_from(6), status=2),
    # E5 94 is no Big5 character.
    dict(name="-e big5: UTF-8 said to be Big5", raw=POEMS_UTF8, args=["-e", "big5"], input="",
         output=ERROR, error=looks_utf8(1, "Big5"), windows_error=looks_utf8(1, "CP950"),
         status=2),
    dict(name="-e gb18030: UTF-8 said to be GB18030", raw=POEMS_UTF8, args=["-e", "gb18030"],
         input="", output=ERROR, error=looks_utf8(9, "GB18030"), status=2),
    dict(name="-e utf-8: no hint for a file that is UTF-8 but for a byte",
         raw=BOM + POEMS_UTF8 + b"\xff", args=["-e", "utf-8"], input="", output=ERROR,
         error=invalid_from(len(BOM + POEMS_UTF8) + 1, "UTF-8"), status=2),
    dict(name="-q: UTF-8 without -e, the reason on standard error only", raw=BOM + POEMS_UTF8,
         args=["-q", "明月"], error=looks_utf8(12), status=2),
]

# A file in another code page that the program reads, read without naming it or naming another:
# the reason names the first of UTF-8, GBK, Big5, CP950 and GB18030 that reads it all (Windows
# reads Big5 and CP950 as one code page, CP950). Standard output is the file error alone. Windows'
# code page 936 reads every pair of bytes in GBK's ranges, private-use characters where GBK has
# none: there a Big5 file is GBK text, and the cases of one are Linux's.
def looks_like(ordinal, name, option, codepage="GBK"):
    return why(f"第 {ordinal} 字节起不是 {codepage} 文字（看起来是 {name} 文件，请加 -e {option}）")


# 序 is A7 C7 in Big5, no GBK character; GB18030 reads the file too, but comes after Big5.
BIG5_FILE = "序\n第一卷\n【鍾】無名\n鍾鼓饌玉不足貴。\n".replace("\n", "\r\n").encode("big5")
# 𠀀, 95 32 82 36, is a four-byte character of GB18030 alone: GBK stops at its first byte, 17.
GB18030_FILE = "序\n第一卷\n【咏𠀀】无名\n𠀀字四字节。\n".replace("\n", "\r\n").encode("gb18030")
# The poems in GBK are valid Big5 and GB18030 too: GBK comes first.
POEMS_GBK = POEMS.replace("\n", "\r\n").encode("gbk")
CASES += [
    dict(name="a Big5 file without -e: the reason names Big5", raw=BIG5_FILE, input="明月\n",
         output=ERROR, error=looks_like(1, "Big5", "big5"), status=2, posix_only=True),
    dict(name="-e utf-8: a Big5 file, the reason names Big5", raw=BIG5_FILE,
         args=["-e", "utf-8"], input="", output=ERROR,
         error=looks_like(1, "Big5", "big5", "UTF-8"), status=2, posix_only=True),
    dict(name="a GB18030 file without -e: the reason names GB18030", raw=GB18030_FILE, input="",
         output=ERROR, error=looks_like(17, "GB18030", "gb18030"), status=2),
    dict(name="-e utf-8: a GBK file that is valid Big5 too, the reason names GBK", raw=POEMS_GBK,
         args=["-e", "utf-8"], input="", output=ERROR,
         error=looks_like(1, "GBK", "gbk", "UTF-8"), status=2),
    # 亐 is 81 80, no Big5 character (nor in Windows' code page 950, which reads 81 40).
    dict(name="-e big5: a GBK file, the reason names GBK", raw="亐\r\n".encode("gbk"),
         args=["-e", "big5"], input="", output=ERROR,
         error=looks_like(1, "GBK", "gbk", "Big5"),
         windows_error=looks_like(1, "GBK", "gbk", "CP950"), status=2),
    dict(name="-q: a Big5 file without -e, the reason on standard error only", raw=BIG5_FILE,
         args=["-q", "鍾"], error=looks_like(1, "Big5", "big5"), status=2, posix_only=True),
]

# UTF-16, as older Windows Notepad saves "Unicode": with -e utf-16, little-endian unless its
# byte-order mark (FF FE, or FE FF for big-endian) says otherwise, read as UTF-8 text and found,
# shown and counted as in any other code page. Without -e a file that starts with either mark is
# taken to be UTF-16. Where UTF-16 stops being text is found by Python's decoder.
LE_MARK, BE_MARK = b"\xff\xfe", b"\xfe\xff"


def utf16(text, order="le"):
    return text.replace("\n", "\r\n").encode("utf-16-" + order)


def utf16_invalid_at(data, order="le"):
    """The ordinal of the first byte of `data`, UTF-16 in that byte order (a byte-order mark read
    as the character it is), that is not text."""
    try:
        data.decode("utf-16-" + order)
    except UnicodeDecodeError as error:
        return error.start + 1
    raise ValueError("valid UTF-16")


def utf16_invalid_from(data, order="le"):
    return invalid_from(utf16_invalid_at(data, order), "UTF-16")


# 𠀀 is beyond U+FFFF: in UTF-16 a pair of surrogates.
UTF16_FAR = "序\n第一卷\n【咏𠀀】无名\n𠀀字在基本平面之外。\n"
UTF16_FAR_SHOWN = "序\n" + RULE + P + E + "第一卷\n\n【咏𠀀】无名\n\n𠀀字在基本平面之外。\n\n" + R + P + "\n"
# 唐诗选 and its line break, then a high surrogate that no low one follows.
UTF16_LONE = LE_MARK + utf16("唐诗选\n") + b"\x00\xd8" + utf16(POEMS[4:])
UTF16_LONE_LOW = BE_MARK + utf16("唐诗选\n", "be") + b"\xdc\x00" + utf16(POEMS[4:], "be")
UTF16_ODD = LE_MARK + utf16(POEMS) + b"\n"
CASES += [
    dict(name="-e utf-16: little-endian with its mark", raw=LE_MARK + utf16(POEMS),
         args=["-e", "utf-16"], input="明月\n\n",
         output=PREAMBLE + RULE + P + E + JINGYESI + R + JINGYESI + R + P + E + P + "\n"),
    dict(name="-e utf-16: big-endian with its mark", raw=BE_MARK + utf16(POEMS, "be"),
         args=["-e", "UTF16"], input="黄河\n", output=PREAMBLE + RULE + P + E + DENG + R + P + "\n"),
    dict(name="-e utf-16: little-endian without a mark", raw=utf16(POEMS),
         args=["-e", "utf-16"], input="千里\n",
         output=PREAMBLE + RULE + P + E + DENG + R + ZAOFA + R + P + "\n"),
    dict(name="-e utf-16: a character beyond U+FFFF, in the file and typed",
         raw=LE_MARK + utf16(UTF16_FAR), args=["-e", "utf-16"], input="𠀀\n",
         consoles=("utf-8",), output=UTF16_FAR_SHOWN.replace(R + P, R + "第一卷\n\n【咏𠀀】无名\n\n"
                                                            "𠀀字在基本平面之外。\n\n" + R + P, 1)),
    dict(name="-e utf-16 -l: initials find a title", raw=BE_MARK + utf16(POEMS, "be"),
         args=["-e", "utf-16", "-tlq", "jys"], output=E + "【静夜思】李白\t第一卷　五言绝句\n"),
    dict(name="-e utf-16 -q -c: the count", raw=LE_MARK + utf16(POEMS),
         args=["-e", "utf-16", "-cq", "明月"], output="2\n"),
    dict(name="-e utf-16: a high surrogate alone", raw=UTF16_LONE, args=["-e", "utf-16"],
         input="", output=ERROR, error=utf16_invalid_from(UTF16_LONE), status=2),
    dict(name="-e utf-16: a low surrogate alone, big-endian", raw=UTF16_LONE_LOW,
         args=["-e", "utf-16"], input="", output=ERROR,
         error=utf16_invalid_from(UTF16_LONE_LOW, "be"), status=2),
    dict(name="-e utf-16: an odd length", raw=UTF16_ODD, args=["-e", "utf-16"], input="",
         output=ERROR, error=invalid_from(len(UTF16_ODD), "UTF-16"), status=2),
    # Not UTF-16, but GBK: the hint says so.
    dict(name="-e utf-16: a GBK file, the reason names GBK", raw=POEMS_GBK, args=["-e", "utf-16"],
         input="", output=ERROR,
         error=looks_like(utf16_invalid_at(POEMS_GBK), "GBK", "gbk", "UTF-16"), status=2),
    dict(name="a UTF-16 file without -e: the reason names UTF-16", raw=LE_MARK + utf16(POEMS),
         input="", output=ERROR, error=looks_like(1, "UTF-16", "utf-16"), status=2),
    dict(name="-e utf-8: a big-endian UTF-16 file, the reason names UTF-16",
         raw=BE_MARK + utf16(POEMS, "be"), args=["-e", "utf-8"], input="", output=ERROR,
         error=looks_like(1, "UTF-16", "utf-16", "UTF-8"), status=2),
    dict(name="-e big5 -q: a UTF-16 file, the reason names UTF-16, on standard error only",
         raw=LE_MARK + utf16(POEMS), args=["-e", "big5", "-q", "明月"],
         error=looks_like(1, "UTF-16", "utf-16", "Big5"),
         windows_error=looks_like(1, "UTF-16", "utf-16", "CP950"), status=2),
]

# Hostile files and input. Where nothing else fixes the outcome: input that ends inside a line
# counts as a last entry; input bytes that are not valid text match nothing; a closed standard
# output ends the program at once, with the status of a failed write (1 for the dialogue, 2 for
# -q), whether the caller left SIGPIPE to end it or ignored it; memory stays within a small
# multiple of the file's size.
BIG = 200_000_000


def big_line_output():
    # Joined in one go: each + would copy the 200 MB made so far.
    line = b"a" * BIG
    return b"".join((line, RULE.encode(), P.encode(), E.encode(), b"\n", line, b"\n",
                     R.encode(), P.encode(), b"\n"))


EMPTY_LINES = 10_000_000


def many_hits():
    # Far more than a pipe holds: the program is still writing when its reader goes.
    return ("诗选\r\n第一卷\r\n" + "【月】\r\n床前明月光\r\n" * 20000).encode("gbk")


# Under the reader options a long line is folded a slice at a time, and a title hit is told
# without converting its title whole: the search takes little more memory than the file itself,
# as exact search does.
LONG_LINE = 20_000_000


def long_line():
    return ("的" * (LONG_LINE // 4) + "明月" + "的" * (LONG_LINE // 4)).encode("gbk")


def long_title():
    return ("【" + "的" * (LONG_LINE // 2) + "明月】某").encode("gbk")


CASES += [
    dict(name=f"{' '.join(args)} -c: {what} of 20 MB: {entry}", raw=raw,
         args=args + ["-c", "-q", entry], output="1\n", memory=1.5)
    for args, what, entry, raw in (
        (["-l"], "a line", "aaa", lambda: b"a" * LONG_LINE),
        (["-Z"], "a line", "aaa", lambda: b"a" * LONG_LINE),
        (["-l"], "a line", "明月", long_line),
        (["-Z"], "a line", "明月", long_line),
        (["-l"], "a title line", "明月", long_title),
        (["-Z"], "a title line", "明月", long_title),
        (["-t"], "a title line", "明月", long_title))
]

CASES += [
    dict(name="a 200 MB anthology that is a single line", raw=lambda: b"a" * BIG,
         input="aaa\n", output=big_line_output, memory=1.5),
    dict(name="ten million empty lines", raw=lambda: b"\r\n" * EMPTY_LINES, input="a\n\n",
         output=lambda: b"\n" * EMPTY_LINES + (RULE + P + E + P + E + P + "\n").encode(),
         memory=3),
    dict(name="a file that is only 第", raw="第".encode("gbk"), input="第\n",
         output=RULE + P + E + "第\n第\n" + R + P + "\n"),
    # A1 7F, after the first line's break, is no character: the byte after the break is named.
    dict(name="invalid in the middle", raw=POEMS.encode("gbk").replace(b"\n", b"\n\xa1\x7f", 3),
         input="", output=ERROR, error=invalid_from(POEMS.encode("gbk").index(b"\n") + 2),
         status=2),
    dict(name="a dangling symbolic link", file="dangling", input="", output=ERROR, error=MISSING,
         status=2),
    dict(name="a file without read permission", file="unreadable", raw=POEMS.encode("gbk"),
         input="", output=ERROR, error=UNREADABLE, status=2, posix_only=True),
    dict(name="a one-megabyte entry", anthology=POEMS, input="月" * 350_000 + "\n",
         output=PREAMBLE + RULE + P + E + P + "\n"),
    dict(name="standard output closed early", anthology=POEMS, input="一\n\n" * 20000,
         stdout="closed", status=1),
    dict(name="standard output closed early, SIGPIPE ignored", anthology=POEMS,
         input="一\n\n" * 20000, stdout="closed", sigpipe="ignored", status=1, posix_only=True),
    dict(name="-q: standard output closed early", raw=many_hits, args=["-q", "明月"],
         stdout="closed", status=2),
    dict(name="-q: standard output closed early, SIGPIPE ignored", raw=many_hits,
         args=["-q", "明月"], stdout="closed", sigpipe="ignored", status=2, posix_only=True),
    dict(name="one entry of many hits, standard output closed early", raw=many_hits,
         input="明月\n", stdout="closed", status=1),
    dict(name="standard output closed during a long preamble, SIGPIPE ignored",
         raw=lambda: "序言\r\n".encode("gbk") * 300_000, input="", stdout="closed",
         sigpipe="ignored", status=1, posix_only=True),
]

# UTF-8 lines longer than the 64 KiB pieces that output is written in, with every sort of
# line break; a preamble longer than a piece.
LONG = "明" * 30000
CASES += [
    dict(name="-e utf-8: a preamble line over 64 KiB", raw=(LONG + "\n").encode("utf-8"),
         args=["-e", "utf-8"], input="", output=LONG + "\n" + RULE + P + "\n"),
    dict(name="-e utf-8: lone CR breaks and hit blocks over 64 KiB",
         raw=("序\r" + LONG + "\r第一卷\r【月】\r" + LONG + "\r").encode("utf-8"),
         args=["-e", "utf-8"], input="月\n",
         output="序\n" + LONG + "\n" + RULE + P + E + "第一卷\n\n【月】\n\n" + LONG + "\n\n" + R
         + P + "\n"),
    # U+FFFD stored in a UTF-8 file is no stand-in for bytes typed that are not text.
    dict(name="-e utf-8: an invalid byte typed does not find a stored U+FFFD",
         raw="序\n【题】\n\ufffd月\n".encode("utf-8"), args=["-e", "utf-8"], input=b"\xff\n",
         output="序\n【题】\n\ufffd月\n" + RULE + P + E + P + "\n", consoles=("utf-8",)),
    dict(name="-l -e utf-8: an invalid byte typed does not find a stored U+FFFD",
         raw="序\n【题】\n\ufffd月\n".encode("utf-8"), args=["-l", "-e", "utf-8"],
         input=b"\xff\xe6\x9c\x88\n",
         output="序\n【题】\n\ufffd月\n" + RULE + P + E + P + "\n", consoles=("utf-8",)),
    # A closed standard input is no input to read, and the anthology is not read in its place.
    dict(name="standard input closed", anthology=POEMS, stdin="closed", input="",
         output=PREAMBLE + RULE + P + "\n", error="tessivar：读取输入出错。\n", status=2,
         posix_only=True),
    dict(name="a FIFO named Tessivar.txt is refused at once", file="fifo", input="",
         output=ERROR, error=NOT_REGULAR, status=2, posix_only=True),
    # SIGBUS from another process is no fault in the file: it ends the program as it would
    # any other.
    dict(name="SIGBUS sent while waiting for input", anthology=POEMS, send=signal.SIGBUS,
         input="", output=PREAMBLE + RULE + P, status=-signal.SIGBUS, posix_only=True),
]

# The file changed under the program, between two queries. A file that shrinks ends the program
# with the file error message, its reason on standard error and exit status 2, whatever was read
# of it; bytes overwritten in
# place are shown as they now are, safely. (The Windows build holds a copy of the file.)
FIRST = PREAMBLE + RULE + P + E + JINGYESI + R + JINGYESI + R + P
CASES += [
    dict(name="the file truncated between two queries", anthology=POEMS,
         input=["明月\n", "明月\n"], between=("truncate", 0), output=FIRST + E + ERROR,
         error=SHRUNK, status=2, posix_only=True),
    # The second entry's one hit lies before the cut: the file's size is compared before any
    # block is written, so nothing of a file that has shrunk is shown.
    dict(name="the file cut short between two queries", anthology=POEMS + "〇\n" * 20000,
         input=["明月\n", "黄河\n"], between=("truncate", 9000),
         output=FIRST + E + ERROR, error=SHRUNK, status=2, posix_only=True),
    # Saved shorter while the program waits at the continue question: nothing more of it is shown.
    dict(name="the file truncated at the continue question", anthology=POEMS,
         input=["一\n", "\n"], until="question", between=("truncate", 0),
         output=PREAMBLE + RULE + P + E + H1 + H1 + R + DENG + R + Q + ERROR, error=SHRUNK,
         status=2, posix_only=True),
    # Cut inside its only page: the rest of the page would read as NUL bytes, not as a fault.
    dict(name="the file cut inside its last page", anthology=POEMS,
         input=["明月\n", "白帝\n"],
         between=("truncate", len(POEMS[:POEMS.index("朝辞")].replace("\n", "\r\n").encode("gbk"))),
         output=FIRST + E + ERROR, error=SHRUNK, status=2, posix_only=True),
    dict(name="invalid bytes written over the file between two queries", anthology=POEMS,
         input=["明月\n", "明月\n"],
         between=("overwrite", len(POEMS[:POEMS.index("床前")].replace("\n", "\r\n").encode("gbk")),
                  b"\xff\x81\n\x81"),
         output_start=FIRST, output_end=P + "\n", posix_only=True),
]

# The command line. `args` follow the program's name; `at` puts the anthology elsewhere than
# Tessivar.txt in the working folder, `encoding` writes it in another code page (Python's name);
# `error` is what standard error must hold.
ON, OFF = "\x1b[1;31m", "\x1b[0m"  # the marks around found text


def usage(what):
    return f"tessivar：{what}。用 tessivar --help 查看用法。\n"


# GB18030 spells 𠀀 (U+20000) in four bytes, 95 32 82 36. Big5 spells 鍾 C1 E9, which GBK reads as
# 灵, and 饌 F5 57, whose second byte is W.
GB18030_POEMS = "序\n第一卷\n【咏𠀀】无名\n𠀀字四字节，1 2。\n"
BIG5_ONLY = "序\n第一卷\n【鍾】無名\n鍾鼓饌玉不足貴。\n"
GB18030_HEAD = "序\n第一卷\n".encode("gb18030")

# GB18030, read alike on both platforms (the Windows build by the tables generated from iconv).
# On Windows they run on their own, in a UTF-8 system: a GBK console shows a character beyond
# U+FFFF as two ?, one for each half of its UTF-16 form.
GB18030_CASES = [
    # 2 is 32, one of 𠀀's bytes: only the line with an ASCII 2 holds it.
    dict(name="-e gb18030 with a four-byte character", raw=GB18030_POEMS.encode("gb18030"),
         args=["-e", "GB18030"], input="咏\n2\n",
         output="序\n" + RULE + P + E + "第一卷\n\n【咏𠀀】无名\n\n𠀀字四字节，1 2。\n\n" + R
         + P + E + "第一卷\n\n【咏𠀀】无名\n\n𠀀字四字节，1 2。\n\n" + R + P + "\n"),
    dict(name="-e gb18030: a four-byte character typed", raw=GB18030_POEMS.encode("gb18030"),
         args=["-e", "gb18030"], input="𠀀\n", consoles=("utf-8",),
         output="序\n" + RULE + P + E + "第一卷\n\n【咏𠀀】无名\n\n𠀀字四字节，1 2。\n\n" + R
         + "第一卷\n\n【咏𠀀】无名\n\n𠀀字四字节，1 2。\n\n" + R + P + "\n"),
    # ؋ (U+060B) is 81 31 81 31: its second and fourth bytes are the digit 1, and none is a hit.
    # ؋1 is 81 31 81 31 31: the 1 typed after it is one, but 11 is none, as its first byte is the
    # last of ؋.
    dict(name="-e gb18030: the digits inside four-byte characters are no hit",
         raw=GB18030_HEAD + "【甲】某\n؋؋\n【乙】某\n؋1\n".encode("gb18030"),
         args=["-e", "gb18030"], input="1\n11\n", consoles=("utf-8",),
         output="序\n" + RULE + P + E + "第一卷\n\n【乙】某\n\n؋1\n\n" + R + P + E + P + "\n"),
    # 95 32 82 is a four-byte character cut short by the line break: the file stops being text
    # at its first byte.
    dict(name="-e gb18030: a four-byte character cut short",
         raw=GB18030_HEAD + b"\x95\x32\x82\n", args=["-e", "gb18030"], input="",
         output=ERROR, error=invalid_from(len(GB18030_HEAD) + 1, "GB18030"), status=2),
    # GB18030 (glibc's) reads 95 32 90 31 as 𠂇, which it spells FE 51: loose search, keyed on
    # the rarer C, still finds the line that holds the four-byte form.
    dict(name="-l -e gb18030: a character in its other, four-byte form",
         raw=GB18030_HEAD + "【甲】某\n".encode("gb18030") + b"A\xfe\x51B\xfe\x51\n"
         + "【乙】某\n".encode("gb18030") + b"C\x95\x32\x90\x31D\n",
         args=["-l", "-e", "gb18030"], input="C𠂇\n", consoles=("utf-8",),
         output="序\n" + RULE + P + E + "第一卷\n\n【乙】某\n\nC𠂇D\n\n" + R + P + "\n"),
    # Windows names code pages by number too.
    dict(name="-e 54936: GB18030 by its code page's number", raw=GB18030_POEMS.encode("gb18030"),
         args=["-e", "54936"], input="咏\n", windows_only=True,
         output="序\n" + RULE + P + E + "第一卷\n\n【咏𠀀】无名\n\n𠀀字四字节，1 2。\n\n" + R
         + P + "\n"),
]
CASES += GB18030_CASES

CASES += [
    dict(name="a path in another folder", at="诗集/唐诗.txt", anthology=POEMS,
         args=["诗集/唐诗.txt"], input="黄河\n",
         output=PREAMBLE + RULE + P + E + DENG + R + P + "\n"),
    dict(name="the error names the path as given", args=["不在/这里.txt"], file="missing",
         input="", output="文件错误，没有找到不在/这里.txt,或者编码/内容有误！\n",
         error=why("没有这个文件", "不在/这里.txt"), status=2),
    dict(name="-e big5: characters whose bytes GBK reads otherwise", anthology=BIG5_ONLY, encoding="big5",
         args=["--encoding=big5"], input="鍾\n",
         output="序\n" + RULE + P + E + "第一卷\n\n【鍾】無名\n\n鍾鼓饌玉不足貴。\n\n" + R
         + "第一卷\n\n【鍾】無名\n\n鍾鼓饌玉不足貴。\n\n" + R + P + "\n"),
    dict(name="-e utf-8", anthology=POEMS, encoding="utf-8", args=["-e", "utf8"], input="黄河\n",
         output=PREAMBLE + RULE + P + E + DENG + R + P + "\n"),
    dict(name="--color always marks two hits in one line", anthology=POEMS,
         args=["--color", "always"], input="头\n",
         output=PREAMBLE + RULE + P + E + JINGYESI.replace("头", ON + "头" + OFF) + R + P + "\n"),
    dict(name="--color always marks a hit across a full-width comma", anthology=POEMS,
         args=["--color=always"], env={"NO_COLOR": "1"}, input="光，疑\n",
         output=PREAMBLE + RULE + P + E + JINGYESI.replace("光，疑", ON + "光，疑" + OFF) + R + P
         + "\n"),
    dict(name="--color auto writes no marks into a pipe", anthology=POEMS, args=["--color", "auto"],
         input="头\n", output=PREAMBLE + RULE + P + E + JINGYESI + R + P + "\n"),
    dict(name="-- before a file whose name begins with -", at="-x.txt", anthology=POEMS,
         args=["-l", "-l", "-egbk", "--", "-x.txt"], input="黄河\n",
         output=PREAMBLE + RULE + P + E + DENG_READER + R + P + "\n"),
    # The C locale is plain ASCII: messages still speak UTF-8, not question marks.
    dict(name="a usage error in the C locale", args=["-x"], env={"LC_ALL": "C"},
         consoles=("utf-8",), anthology=POEMS, input="", error=usage("不认识的选项：-x"),
         status=2, posix_only=True),
    dict(name="--help", args=["--help"], file="missing", input="",
         output_start="用法：tessivar [选项] [诗集文件]\n", output_end="没有终端\n或终端不能全屏显示（TERM 为 dumb、空或没有设）时为 2。\n"),
    dict(name="-V", args=["-V"], file="missing", input="", output_start="tessivar ",
         output_end="\n"),
]
OPTION_ERRORS = [
    (["--frobnicate"], "不认识的选项：--frobnicate"),
    (["--frobnicate=1"], "不认识的选项：--frobnicate"),
    (["-lx"], "不认识的选项：-x"),
    (["-e"], "选项 -e 缺少值"),
    (["--encoding"], "选项 --encoding 缺少值"),
    (["-e", ""], "选项 -e 的编码不能为空"),
    (["--encoding=", "Tessivar.txt"], "选项 --encoding 的编码不能为空"),
    (["-e", "gbk", "--encoding", "big5"], "选项 --encoding 只能给一次"),
    (["--color=always", "--color", "never"], "选项 --color 只能给一次"),
    (["--version=foo"], "选项 --version 不带值"),
    (["--loose=yes"], "选项 --loose 不带值"),
    (["-e", "ebcdic"], "不认识的编码：ebcdic"),
    # On Windows a code page's number names it; EBCDIC's moves ASCII, CR and LF elsewhere.
    (["-e", "37"], "不认识的编码：37"),
    (["甲.txt", "乙.txt"], "只能给一个诗集文件，却给了 2 个"),
    (["--color", "sometimes"], "--color 只能是 auto、always 或 never，不能是 sometimes"),
    (["--fuzzy=10"], "--fuzzy 的值只能是 0 到 9 的一个数字，不能是 10"),
    (["--fuzzy=-1"], "--fuzzy 的值只能是 0 到 9 的一个数字，不能是 -1"),
    (["--fuzzy=二"], "--fuzzy 的值只能是 0 到 9 的一个数字，不能是 二"),
    (["--fuzzy="], "选项 --fuzzy 的值不能为空"),
    (["--fuzzy=1", "-Z", "--fuzzy=2"], "选项 --fuzzy 的值只能给一次"),
    (["-Z=2"], "选项 -Z 的值要紧跟在后面：-Z2，或者写成 --fuzzy=2"),
    (["-Z", "2", "Tessivar.txt"], "选项 -Z 的值要紧跟在后面：-Z2，或者写成 --fuzzy=2"),
    (["--fuzzy", "2", "Tessivar.txt"], "选项 --fuzzy 的值要用等号连上：--fuzzy=2"),
    (["-Z12"], "-Z 的值只能是 0 到 9 的一个数字，不能是 12"),
]
CASES += [dict(name="error: " + " ".join(args), args=args, anthology=POEMS, input="明月\n",
               error=usage(what), status=2) for args, what in OPTION_ERRORS]

# Loose search (-l): traditional and simplified alike, punctuation and spaces dropped, width and
# case ignored, within one line; the lines shown are the stored ones.
LOOSE = """诗选
第一卷
【静夜思】李白 Li Bai
床前看月光，疑是地上霜。
举头望山月，低头思故乡。
【犇】无名
犇马过桥。
"""
LOOSE_TRADITIONAL = """詩選
第一卷
【靜夜思】李白 Li Bai
床前看月光，疑是地上霜。
舉頭望山月，低頭思故鄉。
"""
JING = "第一卷\n\n【静夜思】李白 Li Bai\n\n床前看月光，疑是地上霜。\n\n举头望山月，低头思故乡。\n\n"
JING_TRADITIONAL = ("第一卷\n\n【靜夜思】李白 Li Bai\n\n床前看月光，疑是地上霜。\n\n"
                    "舉頭望山月，低頭思故鄉。\n\n")
LOOSE_CASES = [
    ("a verse typed without its comma", LOOSE, "gbk", "床前看月光疑是地上霜", JING + R),
    ("a traditional entry in a simplified file", LOOSE, "gbk", "靜夜思", JING + R),
    ("a simplified entry in a traditional file", LOOSE_TRADITIONAL, "big5", "静夜思",
     JING_TRADITIONAL + R),
    ("across a comma and a line's end, typed with other marks", LOOSE, "gbk", "光.疑是，地上霜!",
     JING + R),
    ("full-width Latin", LOOSE, "gbk", "ＬＩ", JING + R),
    ("only punctuation is an empty entry", LOOSE, "gbk", "，。！ ", ""),
    ("a character with no simplified form", LOOSE, "gbk", "犇马",
     "第一卷\n\n【犇】无名\n\n犇马过桥。\n\n" + R),
    ("across two lines of a poem, the hit where the match starts", LOOSE, "gbk", "地上霜举头",
     JING + R),
]
CASES += [dict(name="loose: " + name, anthology=text, encoding=codec,
               args=["-l"] + (["-e", codec] if codec != "gbk" else []), input=entry + "\n",
               output=text[:text.index("第")] + RULE + P + E + shown + P + "\n")
          for name, text, codec, entry, shown in LOOSE_CASES]
# With colour, loose search marks the stored text of each match, punctuation inside it included.
CASES += [dict(name="loose: --color always marks the stored text of the match", anthology=LOOSE,
               args=["-l", "--color=always"], input="光疑\n",
               output=LOOSE[:LOOSE.index("第")] + RULE + P + E
               + JING.replace("光，疑", ON + "光，疑" + OFF) + R + P + "\n")]
CASES += [dict(name="without -l, a verse typed without its comma finds nothing", anthology=LOOSE,
               input="床前看月光疑是地上霜\n", output="诗选\n" + RULE + P + E + P + "\n")]

# Fuzzy search (-Z): loose search that also finds a stretch of a line within a few differences
# of the entry (a slip, a homophone typed, for two to four characters; one for every five
# characters; unless --fuzzy=N says otherwise, and never so many that half of the entry's
# characters or fewer match), fewest differences first.
FUZZY = """诗选
第一卷
【静夜思】李白
床前看月光，疑是地上霜。
举头望山月，低头思故乡。
【送杜少府】王勃
海内存知己，天涯若比隣。
【读书】无名
床前明月光，照我读书堂。
"""
JING_Z = "第一卷\n\n【静夜思】李白\n\n床前看月光，疑是地上霜。\n\n举头望山月，低头思故乡。\n\n"
DU_Z = "第一卷\n\n【送杜少府】王勃\n\n海内存知己，天涯若比隣。\n\n"
DUSHU_Z = "第一卷\n\n【读书】无名\n\n床前明月光，照我读书堂。\n\n"
FUZZY_CASES = [
    ("ten characters, two differences allowed", [], "床前明月光疑是地上霜", JING_Z + R),
    ("five characters, one difference: a character replaced", [], "举头望明月", JING_Z + R),
    ("two characters written otherwise, with punctuation", [], "海内存知已，天涯若比邻", DU_Z + R),
    ("four characters: no character replaced", [], "举头望明", ""),
    ("five characters, two differences", [], "举头看明月", ""),
    ("a character left out", [], "举头山月低头", JING_Z + R),
    ("a character added", [], "低头思念故乡", JING_Z + R),
    ("traditional characters, as in loose search", [], "靜夜思", JING_Z + R),
    ("the exact hit first, then the near one above it", [], "床前明月光", DUSHU_Z + R + JING_Z + R),
    ("across a line's end, the hit where the match starts", [], "地上霜举头望", JING_Z + R),
    ("--fuzzy=0: exactly", ["--fuzzy=0"], "举头望明月", ""),
    ("--fuzzy=1 for four characters, best first", ["--fuzzy=1"], "床前明月",
     DUSHU_Z + R + JING_Z + R),
    ("--fuzzy=2 for five characters", ["--fuzzy=2"], "床后看日光", JING_Z + R),
    ("--fuzzy=9 for four characters allows only one and a slip", ["--fuzzy=9"], "床后看日", ""),
    ("-Z with -l and --fuzzy=2", ["-lZ", "--fuzzy=2"], "床后看日光", JING_Z + R),
]
CASES += [dict(name="fuzzy: " + name, anthology=FUZZY, args=["-Z"] + args, input=entry + "\n",
               output="诗选\n" + RULE + P + E + shown + P + "\n")
          for name, args, entry, shown in FUZZY_CASES]
# A slip: a homophone typed (鹊 for 雀, 伯 for 泊), or a character of a near syllable as input
# methods' fuzzy pinyin gives it (诗 shi for 思 si), is half a difference; any other difference
# is a whole one, and ranks after it.
SLIPS = """诗选
第一卷
【登鹳雀楼】王之涣
白日依山尽，黄河入海流。
【枫桥夜泊】张继
月落乌啼霜满天，江枫渔火对愁眠。
【读书】无名
床前看月光，照我读书堂。
【静夜思】李白
床前明月光，疑是地上霜。
"""
DENG_S = "第一卷\n\n【登鹳雀楼】王之涣\n\n白日依山尽，黄河入海流。\n\n"
FENG_S = "第一卷\n\n【枫桥夜泊】张继\n\n月落乌啼霜满天，江枫渔火对愁眠。\n\n"
DUSHU_S = "第一卷\n\n【读书】无名\n\n床前看月光，照我读书堂。\n\n"
JING_S = "第一卷\n\n【静夜思】李白\n\n床前明月光，疑是地上霜。\n\n"
SLIP_CASES = [
    ("鹊 for 雀", [], "登鹳鹊楼", DENG_S + R),
    ("伯 for 泊", [], "枫桥夜伯", FENG_S + R),
    ("诗 for 思, a near syllable", [], "静夜诗", JING_S + R),
    ("jingyeshi, a near syllable typed", [], "jingyeshi", JING_S + R),
    ("two slips in three characters", [], "静叶诗", ""),
    ("a slip ranks ahead of a whole difference", [], "床前名月光", JING_S + R + DUSHU_S + R),
] + [("--fuzzy=0: no slip, " + entry, ["--fuzzy=0"], entry, "")
     for entry in ["登鹳鹊楼", "枫桥夜伯", "静夜诗"]]
CASES += [dict(name="fuzzy, slips: " + name, anthology=SLIPS, args=["-Z"] + args,
               input=entry + "\n", output="诗选\n" + RULE + P + E + shown + P + "\n")
          for name, args, entry, shown in SLIP_CASES]
# With colour, fuzzy search marks the stored text of the nearest stretch, punctuation inside it
# included.
CASES += [dict(name="fuzzy: --color always marks the nearest stretch: " + entry, anthology=FUZZY,
               args=["--fuzzy", "--color=always"], input=entry + "\n",
               output="诗选\n" + RULE + P + E + JING_Z.replace(marked, ON + marked + OFF) + R + P
               + "\n")
          for entry, marked in [("举头望明月", "举头望山月"),
                                ("床前明月光疑是地上霜", "床前看月光，疑是地上霜")]]
# -Z takes its value attached; a file named as a number is given as a path.
CASES += [dict(name="fuzzy: -Z ./2 reads the file 2", args=["-Z", "./2"], file="missing",
               input="", output="文件错误，没有找到./2,或者编码/内容有误！\n",
               error=why("没有这个文件", "./2"), status=2),
          dict(name="fuzzy: -lZ0 allows no difference", anthology=POEMS,
               args=["-lZ0", "-q", "床前看月光", "-c"], output="0\n", status=1)]

# Variant forms (异体字) fold as the common form in loose and fuzzy search, and a variant costs
# no difference; two common characters that are not traditional and simplified stay apart.
VARIANTS = """诗选
第一卷
【长恨歌】白居易
此恨緜緜无绝期。
棃园弟子白发新。
【送杜少府】王勃
海内存知己，天涯若比隣。
【琵琶行】白居易
为君飜作琵琶行。
【杜鹃】无名
杜鹃啼血猨哀鸣。
【新曲】无名
梨园新曲，她在丛中笑。
"""
HEN_V = "第一卷\n\n【长恨歌】白居易\n\n此恨緜緜无绝期。\n\n棃园弟子白发新。\n\n"
DU_V = "第一卷\n\n【送杜少府】王勃\n\n海内存知己，天涯若比隣。\n\n"
PIPA_V = "第一卷\n\n【琵琶行】白居易\n\n为君飜作琵琶行。\n\n"
JUAN_V = "第一卷\n\n【杜鹃】无名\n\n杜鹃啼血猨哀鸣。\n\n"
QU_V = "第一卷\n\n【新曲】无名\n\n梨园新曲，她在丛中笑。\n\n"
VARIANT_CASES = [
    ("绵绵 finds 緜緜", ["-l"], "此恨绵绵无绝期", HEN_V + R),
    ("比邻 finds 比隣", ["-l"], "天涯若比邻", DU_V + R),
    ("翻 finds 飜", ["-l"], "为君翻作", PIPA_V + R),
    ("猿 finds 猨", ["-l"], "猿哀鸣", JUAN_V + R),
    ("梨园 finds 棃园 and 梨园", ["-l"], "梨园", HEN_V + R + QU_V + R),
    ("a typed variant finds the common form", ["-l"], "棃园新曲", QU_V + R),
    ("他 does not find 她", ["-l"], "他在丛中", ""),
    ("pinyin finds a variant spelling", ["-l"], "mian mian wu jue", HEN_V + R),
    ("-Z: variants spend no difference", ["-Z", "--fuzzy=0"], "此恨绵绵无绝期", HEN_V + R),
    ("-Z: the one difference left for a wrong character", ["-Z"], "杜鹃啼雪猿哀鸣", JUAN_V + R),
    ("-Z: 她 with no difference", ["-Z", "--fuzzy=0"], "她在丛中", QU_V + R),
    ("-Z: 他 for 她 is a difference", ["-Z", "--fuzzy=0"], "他在丛中", ""),
]
CASES += [dict(name="variants: " + name, anthology=VARIANTS, args=args, input=entry + "\n",
               output="诗选\n" + RULE + P + E + shown + P + "\n")
          for name, args, entry, shown in VARIANT_CASES]

# The Windows build reads the anthology in the system's ANSI code page, whichever it is: under
# Traditional Chinese (code page 950) it is Big5, and headings still begin with 第 and titles
# hold 【.
BIG5_POEMS = """唐詩選
第一卷　五言絕句
【靜夜思】李白
床前明月光，疑是地上霜。
舉頭望明月，低頭思故鄉。
【登鸛雀樓】王之渙
白日依山盡，黃河入海流。
"""
# Big5 spells 十 two ways, A451 and A2CC: the file holds both, and the entry finds both lines,
# shown as the code page's own spelling.
TEN = "【江城子】蘇軾\n十年生死兩茫茫\n不思量，自難忘，十\n"
BIG5_CASES = [
    dict(name="Big5: a character spelled two ways is found in both spellings",
         raw=lambda: (BIG5_POEMS + TEN).replace("\n", "\r\n").encode("big5").replace(
             "十年".encode("big5"), b"\xa2\xcc" + "年".encode("big5")),
         input="十\n",
         output="唐詩選\n" + RULE + P + E + "第一卷　五言絕句\n\n【江城子】蘇軾\n\n十年生死兩茫茫\n\n"
         "不思量，自難忘，十\n\n" + R + "第一卷　五言絕句\n\n【江城子】蘇軾\n\n十年生死兩茫茫\n\n"
         "不思量，自難忘，十\n\n" + R + P + "\n"),
    dict(name="Big5: a hit under its heading", anthology=BIG5_POEMS, input="明月光\n",
         output="唐詩選\n" + RULE + P + E + "第一卷　五言絕句\n\n【靜夜思】李白\n\n"
         "床前明月光，疑是地上霜。\n\n舉頭望明月，低頭思故鄉。\n\n" + R + P + "\n"),
    dict(name="Big5: a title", anthology=BIG5_POEMS, input="鸛雀\n",
         output="唐詩選\n" + RULE + P + E + "第一卷　五言絕句\n\n【登鸛雀樓】王之渙\n\n"
         "白日依山盡，黃河入海流。\n\n" + R + P + "\n"),
]

# What an entry may not find, in any code page: U+FFFD, which stands for input bytes that are not
# text, even where the anthology holds it; a character that the code page spells as nothing
# (Unicode's tag characters).
STRANGER = "序\n第一卷\n【无题】无名\n不识之字：\ufffd。\n"
CASES += [
    dict(name="an input byte that is no text does not find U+FFFD in the anthology",
         anthology=STRANGER, encoding="utf-8", args=["-e", "utf-8"], input=b"\xff\n",
         output="序\n" + RULE + P + E + P + "\n"),
    dict(name="a tag character finds nothing in GBK", anthology=POEMS, encoding="gbk",
         args=["-e", "gbk"], input="\U000E0041\n", consoles=("utf-8",),
         output=PREAMBLE + RULE + P + E + P + "\n"),
]

# Characters that show as nothing (Unicode's default-ignorable code points: the zero-width space,
# the soft hyphen, U+FEFF inside a line, the word joiner), which text copied from web pages holds,
# are passed over by -l and -Z as punctuation is: stored in a UTF-8 file or typed in the entry, in
# characters or in pinyin (inside a syllable too), inside a line or at its end. Exact search
# takes them as they are. A | stands for the character.
INVISIBLE = "序\n第一卷\n【静夜思】李白\n床前明月光，疑是地|上霜。|\n举头望明月，低头思故乡。\n"
INVISIBLE_CASES = [  # (what, options, entry, whether the file holds them, hits)
    ("-l, stored", ["-l"], "疑是地上霜", True, 1),
    ("-l, typed", ["-l"], "疑是地|上霜", False, 1),
    ("-l, pinyin, stored", ["-l"], "yi shi di shang shuang", True, 1),
    ("-l, pinyin, typed inside a syllable", ["-l"], "yi shi di sha|ng shuang", False, 1),
    ("-l, across a line's end", ["-l"], "上霜举头", True, 1),
    ("-Z0, stored: no difference spent", ["-Z0"], "疑是地上霜", True, 1),
    ("-Z0, typed", ["-Z0"], "疑是地|上霜", False, 1),
    ("-Z0, pinyin, stored", ["-Z0"], "yi shi di shang shuang", True, 1),
    ("-Z0, pinyin, typed", ["-Z0"], "yi|shi di shang shuang", False, 1),
    ("exact search, stored", [], "疑是地上霜", True, 0),
]
INVISIBLES = [("\u200b", "U+200B"), ("\u00ad", "U+00AD"), ("\ufeff", "U+FEFF"),
              ("\u2060", "U+2060")]
CASES += [dict(name=f"invisible {code}: {what}", consoles=("utf-8",), encoding="utf-8",
               anthology=INVISIBLE.replace("|", c if stored else ""),
               args=["-e", "utf-8"] + options + ["-c", "-q", entry.replace("|", c)],
               output=f"{hits}\n", status=0 if hits else 1)
          for c, code in INVISIBLES for what, options, entry, stored, hits in INVISIBLE_CASES]
CASES += [dict(name="invisible U+200B: -l shows the line as stored", consoles=("utf-8",),
               encoding="utf-8", anthology=INVISIBLE.replace("|", "\u200b"),
               args=["-e", "utf-8", "-l"], input="疑是地上霜\n",
               output="序\n" + RULE + P + E + "第一卷\n\n【静夜思】李白\n\n"
               + "床前明月光，疑是地\u200b上霜。\u200b\n\n举头望明月，低头思故乡。\n\n" + R + P + "\n")]

# A Windows system whose ANSI code page is UTF-8 (65001): the anthology, the input and the output
# are UTF-8 unless told.
UTF8_CASES = [
    dict(name="UTF-8 system: a Chinese entry from redirected input", anthology=POEMS,
         input="黄河\n", output=PREAMBLE + RULE + P + E + DENG + R + P + "\n"),
    dict(name="UTF-8 system: an entry with a byte that is no text finds nothing; the next is read",
         anthology=POEMS, input=b"\xff" + "黄河\n黄河\n".encode("utf-8"),
         output=PREAMBLE + RULE + P + E + P + E + DENG + R + P + "\n"),
    dict(name="UTF-8 system: a byte-order mark is left out", raw=b"\xef\xbb\xbf" + POEMS.replace(
        "\n", "\r\n").encode("utf-8"), input="黄河\n",
         output=PREAMBLE + RULE + P + E + DENG + R + P + "\n"),
    dict(name="UTF-8 system: a file that is not UTF-8 gets no hint to name it so",
         raw=BOM + POEMS_UTF8 + b"\xff", input="", output=ERROR,
         error=invalid_from(len(BOM + POEMS_UTF8) + 1, "UTF-8"), status=2),
    dict(name="UTF-8 system: an input byte that is no text does not find U+FFFD",
         anthology=STRANGER, input=b"\xff\n", output="序\n" + RULE + P + E + P + "\n"),
    dict(name="UTF-8 system: -e gbk, a tag character finds nothing", anthology=POEMS,
         encoding="gbk", args=["-e", "gbk"], input="\U000E0041\n",
         output=PREAMBLE + RULE + P + E + P + "\n"),
]

# Whole poems (-p): each poem that holds a hit once, from its title however far above to the line
# before the next title or heading, then the tally. 明月 is in a line before the first title of
# the first section, 40 lines under the title of 长歌, twice in 短歌, and in the last poem.
WHOLE = ("诗选\n第一卷\n卷首语：明月\n【长歌】无名\n" + "".join(f"长句{n}。\n" for n in range(40))
         + "明月照长歌。\n【短歌】无名\n明月一。\n明月二。\n第二卷\n【末篇】无名\n末句明月。\n")
WHOLE_FRONT = "第一卷\n\n卷首语：明月\n\n"  # the poem starts at its heading, shown once
WHOLE_LONG = ("第一卷\n\n【长歌】无名\n\n" + "".join(f"长句{n}。\n\n" for n in range(40))
              + "明月照长歌。\n\n")
WHOLE_SHORT = "第一卷\n\n【短歌】无名\n\n明月一。\n\n明月二。\n\n"
WHOLE_LAST = "第二卷\n\n【末篇】无名\n\n末句明月。\n\n"
WHOLE_TALLY = "共找到 5 处，在 4 首诗中。\n"
HINT_BOTH = "可以试试 -l（宽松查找：繁简、标点、全角半角都不管）或 -Z（模糊查找）。\n"
HINT_FUZZY = "可以试试 -Z（模糊查找：容许错字、漏字、多字）。\n"


def not_found(entry, hint=""):
    return f"没有找到“{entry}”。\n" + hint


WHOLE_ALL = WHOLE_FRONT + R + WHOLE_LONG + R + WHOLE_SHORT + R + WHOLE_LAST + R
CASES += [
    dict(name="-p: every poem once, whole, two at a time, then the tally", anthology=WHOLE,
         args=["-p"], input="明月\n\n",
         output="诗选\n" + RULE + P + E + WHOLE_FRONT + R + WHOLE_LONG + R + Q + R + WHOLE_SHORT
         + R + WHOLE_LAST + R + WHOLE_TALLY + P + "\n"),
    dict(name="-p: declined at the question, no tally", anthology=WHOLE, args=["--poems"],
         input="明月\nq\n",
         output="诗选\n" + RULE + P + E + WHOLE_FRONT + R + WHOLE_LONG + R + Q + P + "\n"),
    dict(name="-p: a hit in the preamble is a poem from the first line", anthology=WHOLE,
         args=["-p"], input="诗选\n",
         output="诗选\n" + RULE + P + E + "\n诗选\n\n" + R + "共找到 1 处，在 1 首诗中。\n" + P + "\n"),
    dict(name="-p: the title far above, a hit in it too", anthology=WHOLE, args=["-p"],
         input="长\n",
         output="诗选\n" + RULE + P + E + WHOLE_LONG + R + "共找到 42 处，在 1 首诗中。\n" + P + "\n"),
    dict(name="-p: nothing found, with a hint", anthology=WHOLE, args=["-p"], input="秋风\n",
         output="诗选\n" + RULE + P + E + not_found("秋风", HINT_BOTH) + P + "\n"),
    dict(name="-p -l: nothing found, the hint names -Z", anthology=WHOLE, args=["-pl"],
         input="秋风\n", output="诗选\n" + RULE + P + E + not_found("秋风", HINT_FUZZY) + P + "\n"),
    dict(name="-p -l: an entry of punctuation only is taken as an empty line", anthology=WHOLE,
         args=["-pl"], input="，。\n", output="诗选\n" + RULE + P + E + P + "\n"),
    dict(name="-p -Z: nothing found, no hint", anthology=WHOLE, args=["-p", "-Z"],
         input="秋风起\n", output="诗选\n" + RULE + P + E + not_found("秋风起") + P + "\n"),
    dict(name="-p -Z: poems ranked by their best hit", anthology=WHOLE, args=["-p", "--fuzzy=1"],
         input="明月二\n",
         output="诗选\n" + RULE + P + E + WHOLE_SHORT + R + WHOLE_FRONT + R + Q + "\n"),
    dict(name="-p --color always marks every hit in the poem", anthology=WHOLE,
         args=["-p", "--color=always"], input="明月二\n",
         output="诗选\n" + RULE + P + E + WHOLE_SHORT.replace("明月二", ON + "明月二" + OFF) + R
         + "共找到 1 处，在 1 首诗中。\n" + P + "\n"),
    dict(name="without -p, nothing found still writes only the rule", anthology=WHOLE,
         input="秋风\n", output="诗选\n" + RULE + P + E + P + "\n"),
]

# A query of thousands of distinct words, as a list pasted or a script's: each word's matcher holds
# what the word does (its spellings, its homophones), a few kilobytes, and memory grows by no more.
# Where memory runs out anyway, the program says so and ends with status 2.
LEVEL1 = [bytes((hi, lo)).decode("gb2312") for hi in range(0xB0, 0xD8) for lo in range(0xA1, 0xFF)
          if (hi, lo) < (0xD7, 0xFA)]  # GB 2312's 3,755 characters of the first level


def many_words(n):
    """`n` distinct words of two characters of LEVEL1, one line."""
    m = len(LEVEL1)
    return " ".join(LEVEL1[k % m] + LEVEL1[(k % m + 1 + k // m) % m] for k in range(n))


NO_MEMORY = "tessivar：内存不够。\n"
CASES += [
    dict(name="-Z -q: a query of 4,000 distinct words", anthology=POEMS,
         args=["-Z", "-c", "-q", many_words(4000)], output="0\n", status=1, memory=1),
    dict(name="-l: a pasted line of 10,000 distinct words", anthology=POEMS, args=["-l"],
         input=many_words(10000) + "\n",
         output=PREAMBLE + RULE + P + E + not_found(many_words(10000), HINT_FUZZY) + P + "\n",
         memory=1),
    dict(name="-Z: memory runs out for a pasted line of 40,000 words", anthology=POEMS,
         args=["-Z"], input=many_words(40000) + "\n", address_space=32 << 20,
         output=PREAMBLE + RULE + P + E, error=NO_MEMORY, status=2, posix_only=True),
    dict(name="--color=always: memory runs out for the marks of a line of 20 million hits",
         raw=lambda: b"a" * 20_000_000, args=["--color=always", "-q", "a"],
         address_space=64 << 20, output=E + "\n", error=NO_MEMORY, status=2, posix_only=True),
]

# One-shot queries (-q): no preamble, no prompt, no question; status 0 when something is found,
# 1 when nothing is, 2 on an error. Input is not read.
CASES += [
    dict(name="-q: every block, no question", anthology=POEMS, args=["-q", "一"], input="x\n",
         output=E + H1 + H1 + R + DENG + R + ZAOFA + R),
    dict(name="-q -p: whole poems and the tally", anthology=WHOLE, args=["-pq", "明月"],
         output=E + WHOLE_ALL + WHOLE_TALLY),
    dict(name="-q twice: one after the other", anthology=POEMS,
         args=["-q", "黄河", "--query=白帝城"], output=E + DENG + R + E + ZAOFA + R),
    dict(name="-q: nothing found is status 1", anthology=POEMS, args=["-q", "秋风"],
         output=E, status=1),
    dict(name="-q -p: nothing found says so, status 1", anthology=POEMS, args=["-p", "-q", "秋风"],
         output=E + not_found("秋风", HINT_BOTH), status=1),
    dict(name="-q -c: the number of hit lines of each query, labelled", anthology=WHOLE,
         args=["-q", "明月", "-q", "秋风", "-c"], output="明月：5\n秋风：0\n"),
    dict(name="-q -c: a label that holds ：, the count after the last", anthology=WHOLE,
         args=["-q", "明月", "-q", "：明：", "-c"], output="明月：5\n：明：：0\n"),
    dict(name="-q -c -p: the number of poems", anthology=WHOLE, args=["-cpq", "明月"],
         output="4\n"),
    dict(name="-q -c: nothing found is status 1", anthology=WHOLE, args=["-q", "秋风", "-c"],
         output="0\n", status=1),
    dict(name="-q -l: loose", anthology=LOOSE, args=["-l", "-q", "光疑"], output=E + JING + R),
    dict(name="-q -Z -c: near hits are counted", anthology=FUZZY,
         args=["-Z", "-q", "床前看月光", "-c"], output="2\n"),
    dict(name="-q --color always", anthology=POEMS, args=["-q", "黄河", "--color=always"],
         output=E + DENG.replace("黄河", ON + "黄河" + OFF) + R),
    dict(name="-q: an empty anthology finds nothing", raw=b"", args=["-q", "月"], output=E,
         status=1),
    # /proc's files say their size is 0 and are made as they are read: read to their end, as cat
    # reads them, they hold lines.
    dict(name="-q -c: a file whose size says 0 is read to its end", file="missing",
         args=["-c", "-q", "Name", "/proc/self/status"], output="1\n", posix_only=True),
    dict(name="-q: a missing file is status 2, told on standard error only", file="missing",
         args=["-q", "明月"], error=MISSING, status=2),
    dict(name="-q: an invalid file is status 2", raw=b"\x81\x20", args=["-q", "明月"],
         error=invalid_from(1), status=2),
    dict(name="error: -q with an empty entry", args=["-q", ""], anthology=POEMS,
         error=usage("选项 -q 的查询不能为空"), status=2),
    dict(name="error: -q with a line break", args=["-q", "明月光\n"], anthology=POEMS,
         error=usage("选项 -q 的查询不能含换行"), status=2),
    dict(name="error: -c without -q", args=["-c"], anthology=POEMS,
         error=usage("选项 -c 只能与 -q 一起用"), status=2),
    dict(name="error: --count without -q", args=["--count"], anthology=POEMS,
         error=usage("选项 --count 只能与 -q 一起用"), status=2),
    dict(name="-q -l -p: an entry of punctuation only asks for nothing", anthology=POEMS,
         args=["-lpq", "，。"], output=E, status=1),
]

# The reader's own defaults, from a configuration file: the one TESSIVAR_CONFIG names, else
# $XDG_CONFIG_HOME/tessivar/config, else ~/.config/tessivar/config.
MINE = "# 我的默认选项\n\n  -p\n--color=never\n"
MINE_OUTPUT = "诗选\n" + RULE + P + E + WHOLE_SHORT + R + "共找到 1 处，在 1 首诗中。\n" + P + "\n"
# Without -p, the excerpt runs on across the heading, up to the next title.
NOT_MINE_OUTPUT = "诗选\n" + RULE + P + E + WHOLE_SHORT + "第二卷\n\n" + R + P + "\n"


def config_error(name, line, what):
    return usage(f"配置文件 {name} 第 {line} 行：{what}")


CASES += [
    dict(name="config: the file TESSIVAR_CONFIG names", anthology=WHOLE, files={"mine.conf": MINE},
         env={"TESSIVAR_CONFIG": "mine.conf"}, input="明月二\n", output=MINE_OUTPUT),
    dict(name="config: $XDG_CONFIG_HOME/tessivar/config", anthology=WHOLE,
         files={"xdg/tessivar/config": MINE}, env={"XDG_CONFIG_HOME": "{folder}/xdg"},
         input="明月二\n", output=MINE_OUTPUT, posix_only=True),
    dict(name="config: ~/.config/tessivar/config, a relative XDG_CONFIG_HOME ignored",
         anthology=WHOLE, files={"home/.config/tessivar/config": MINE, "xdg/tessivar/config": "-x"},
         env={"HOME": "{folder}/home", "XDG_CONFIG_HOME": "xdg"}, input="明月二\n",
         output=MINE_OUTPUT, posix_only=True),
    dict(name="config: the command line wins", anthology=WHOLE,
         files={"mine.conf": "--color=always\n-e big5\n"},
         env={"TESSIVAR_CONFIG": "mine.conf"}, args=["--color", "never", "-e", "gbk"],
         input="明月二\n", output=NOT_MINE_OUTPUT),
    dict(name="config: --no-config skips it", anthology=WHOLE, files={"mine.conf": "-x\n"},
         env={"TESSIVAR_CONFIG": "mine.conf"}, args=["--no-config"], input="明月二\n",
         output=NOT_MINE_OUTPUT),
    dict(name="config: a bad line names the file and the line", anthology=WHOLE,
         files={"mine.conf": "-p\n# -x\n-x\n"}, env={"TESSIVAR_CONFIG": "mine.conf"},
         error=config_error("mine.conf", 3, "不认识的选项：-x"), status=2),
    dict(name="config: -q may not stand there", anthology=WHOLE,
         files={"mine.conf": "-q 明月\n"}, env={"TESSIVAR_CONFIG": "mine.conf"},
         error=config_error("mine.conf", 1, "选项 -q 不能写在配置文件里"), status=2),
    dict(name="config: a file name may not stand there", anthology=WHOLE,
         files={"mine.conf": "-l other.txt\n"}, env={"TESSIVAR_CONFIG": "mine.conf"},
         error=config_error("mine.conf", 1, "这里只能写选项，不能是 other.txt"), status=2),
    dict(name="config: two encodings", anthology=WHOLE,
         files={"mine.conf": "-e gbk\n--encoding=big5\n"}, env={"TESSIVAR_CONFIG": "mine.conf"},
         error=config_error("mine.conf", 2, "选项 --encoding 只能给一次"), status=2),
    dict(name="config: an unknown encoding names the line", anthology=WHOLE,
         files={"mine.conf": "-p\n-e latin9 # 西欧\n"}, env={"TESSIVAR_CONFIG": "mine.conf"},
         error=config_error("mine.conf", 2, "不认识的编码：latin9"), status=2),
    dict(name="config: a file named but missing", anthology=WHOLE,
         env={"TESSIVAR_CONFIG": "none.conf"},
         error=usage("配置文件 none.conf：没有这个文件"), status=2),
    # The history is kept only at a terminal: elsewhere --history changes nothing, and nothing
    # is written (`absent`: paths in the case's folder that must not be there after the run).
    dict(name="--history away from a terminal: the same dialogue, nothing kept", anthology=WHOLE,
         args=["--history"], env={"XDG_STATE_HOME": "{folder}/state", "HOME": "{folder}/home"},
         input="明月二\n", output=NOT_MINE_OUTPUT, absent=["state", "home"]),
    dict(name="config: --history may stand there", anthology=WHOLE,
         files={"mine.conf": "--history\n" + MINE}, env={"TESSIVAR_CONFIG": "mine.conf",
                                                          "XDG_STATE_HOME": "{folder}/state"},
         input="明月二\n", output=MINE_OUTPUT, absent=["state"]),
    dict(name="config: a folder named outright", anthology=WHOLE,
         files={"mine.conf": ("folder",)}, env={"TESSIVAR_CONFIG": "mine.conf"},
         error=usage("配置文件 mine.conf：不是普通文件"), status=2, posix_only=True),
    dict(name="config: a file too large named outright", anthology=WHOLE,
         files={"mine.conf": "\n" * 70000}, env={"TESSIVAR_CONFIG": "mine.conf"},
         error=usage("配置文件 mine.conf：太大了，不像配置文件"), status=2),
]
# What stands at the usual place but can't serve is passed over with one warning, and the dialogue
# runs without it.
CONFIG_PLACE = "{folder}/xdg/tessivar/config"
CASES += [
    dict(name="config: at the usual place, " + name, anthology=WHOLE,
         files={"xdg/tessivar/config": thing}, env={"XDG_CONFIG_HOME": "{folder}/xdg"},
         input="明月二\n", output=NOT_MINE_OUTPUT, posix_only=True,
         error=f"tessivar：配置文件 {CONFIG_PLACE}：{what}，没有用它。\n")
    for name, thing, what in [
        ("a folder", ("folder",), "不是普通文件"),
        ("a FIFO", ("fifo",), "不是普通文件"),
        ("a device", ("link", "/dev/null"), "不是普通文件"),
        ("a link that leads nowhere", ("link", "nowhere"), "是个断了的链接"),
        ("a file that can't be read", ("unreadable", MINE), "读不了"),
        ("a file too large", MINE + "#" * 70000 + "\n", "太大了，不像配置文件"),
    ]
]
CASES += [
    dict(name="config: a bad line at the usual place is still an error", anthology=WHOLE,
         files={"xdg/tessivar/config": "-x\n"}, env={"XDG_CONFIG_HOME": "{folder}/xdg"},
         error=config_error(CONFIG_PLACE, 1, "不认识的选项：-x"), status=2, posix_only=True),
    dict(name="config: --help needs no configuration", anthology=WHOLE,
         env={"TESSIVAR_CONFIG": "none.conf"}, args=["--help"],
         output_start="用法：tessivar", output_end="为 2。\n"),
]

# Pinyin (with -l or -Z): an entry in Latin letters, written any of the usual ways, finds the
# characters that read so, every reading of a character counting, in every way its letters split
# into syllables; the letters still match as letters too.
PINYIN = """诗选
第一卷
【静夜思】李白
床前看月光，疑是地上霜。
【古意】卢照邻
长安大道连狭斜。
【难】无名
行路难，多歧路。
【赠人】无名
先生去也。
【城下】无名
西安城下月。
【Quiet Night】Li Bai
Moonlight before my bed.
"""
PINYIN_BIG5 = "詩選\n第一卷\n【靜夜思】李白\n床前看月光，疑是地上霜。\n"


def pinyin_poem(title, text=PINYIN):
    """The poem under heading 第一卷 whose title line starts with `title`, as shown."""
    lines = text.splitlines()
    at = next(k for k, line in enumerate(lines) if line.startswith("【" + title))
    end = next((k for k in range(at + 1, len(lines)) if lines[k].startswith("【")), len(lines))
    return "第一卷\n\n" + "".join(line + "\n\n" for line in lines[at:end])


JING_P, CHANGAN_P, XING_P, XIAN_P, XIAN2_P, NIGHT_P = (
    pinyin_poem(t) for t in ("静夜思", "古意", "难", "赠人", "城下", "Quiet"))
PINYIN_CASES = [
    ("letters run together", [], "jingyesi", JING_P + R),
    ("apart", [], "jing ye si", JING_P + R),
    ("capitals", [], "Jing Ye Si", JING_P + R),
    ("all capitals", [], "JINGYESI", JING_P + R),
    ("apostrophes", [], "jing'ye'si", JING_P + R),
    ("tone marks", [], "jìng yè sī", JING_P + R),
    ("tone marks run together", [], "jìngyèsī", JING_P + R),
    ("tone numbers", [], "jing4 ye4 si1", JING_P + R),
    ("a wrong tone finds nothing", [], "jing3 ye4 si1", ""),
    ("mixed with characters", [], "静ye思", JING_P + R),
    ("a syllable with a character's one reading", [], "xinglunan", XING_P + R),
    ("a syllable with a character's other reading", [], "hanglunan", XING_P + R),
    ("letters that split two ways: chang an", [], "changan", CHANGAN_P + R),
    ("letters that split two ways: xian and xi an", [], "xian", XIAN_P + R + XIAN2_P + R),
    ("an apostrophe fixes the split", [], "xi'an", XIAN2_P + R),
    ("a tone mark on the i fixes the split", [], "xīan", XIAN2_P + R),
    ("tone numbers, the split left open", [], "xian1sheng1", XIAN_P + R),
    ("letters match as letters too", [], "libai", JING_P + R + NIGHT_P + R),
    ("letters that are no pinyin are only letters", [], "bed", NIGHT_P + R),
    ("initials", [], "jys", JING_P + R),
    ("initials beside a syllable", [], "cqky guang", JING_P + R),
    ("ch as one initial", [], "chqkyg", JING_P + R),
    ("-Z: each syllable counts as a character", ["-Z"], "chuangqianmingyueguang", JING_P + R),
    ("-Z: a run that is no pinyin costs one difference, the others still read as syllables",
     ["-Z"], "chuang qian kan yue gaung", JING_P + R),
    ("-Z: that run and a wrong syllable are two differences, one too many",
     ["-Z"], "chuang qian ming yue gaung", ""),
    ("-Z: initials, one of them wrong", ["-Z"], "cqmygysdss", JING_P + R),
    ("-Z: too many differences", ["-Z"], "chuang hou ming ri guang", ""),
]
CASES += [dict(name="pinyin: " + name, anthology=PINYIN, args=["-l"] + args, input=entry + "\n",
               output="诗选\n" + RULE + P + E + shown + P + "\n")
          for name, args, entry, shown in PINYIN_CASES]
CASES += [
    dict(name="pinyin: a traditional anthology in Big5", anthology=PINYIN_BIG5, encoding="big5",
         args=["-l", "-e", "big5"], input="jingyesi\n",
         output="詩選\n" + RULE + P + E + pinyin_poem("靜夜思", PINYIN_BIG5) + R + P + "\n"),
    dict(name="pinyin: --color always marks the characters matched", anthology=PINYIN,
         args=["-l", "--color=always"], input="kan yue guang\n",
         output="诗选\n" + RULE + P + E + JING_P.replace("看月光", ON + "看月光" + OFF) + R + P
         + "\n"),
    dict(name="pinyin: -q, initials find the title hit first", args=["-lq", "jys"],
         anthology="诗选\n第一卷\n【春晓】无名\n今夜是何年。\n【静夜思】李白\n床前明月光。\n",
         output=E + "第一卷\n\n【静夜思】李白\n\n床前明月光。\n\n" + R
         + "第一卷\n\n【春晓】无名\n\n今夜是何年。\n\n" + R),
    dict(name="pinyin: without -l, letters are only letters", anthology=PINYIN,
         input="jingyesi\n", output="诗选\n" + RULE + P + E + P + "\n"),
]

# Control characters the reader gives are echoed written out, never raw: an entry, a file name,
# an option's value, a line or the name of the configuration file.
CONTROLS = [("\x1b", "\\e"), ("\x07", "\\x07"), ("\x7f", "\\x7F"), ("\u009b", "\\u009B")]


def echoes(c, shown):
    """Each place that echoes what the reader gave, with the control character `c` in it, and
    what the program must write there (standard output, standard error, status)."""
    x = f"x{shown}y"
    return [
        ("the dialogue's entry, -p", dict(anthology=WHOLE, args=["-p"], input=f"秋{c}风\n",
                                         output="诗选\n" + RULE + P + E
                                         + not_found(f"秋{shown}风", HINT_BOTH) + P + "\n")),
        ("-q's entry, -p", dict(anthology=WHOLE, args=["-pq", f"秋{c}风"],
                                output=E + not_found(f"秋{shown}风", HINT_BOTH), status=1)),
        ("-q -c's labels", dict(anthology=WHOLE, args=["-q", "明月", "-q", f"秋{c}", "-c"],
                                output=f"明月：5\n秋{shown}：0\n")),
        ("the anthology's name", dict(file="missing", args=[f"x{c}y"],
                                      output=f"文件错误，没有找到{x},或者编码/内容有误！\n",
                                      error=why("没有这个文件", x), status=2)),
        ("an unknown option", dict(anthology=WHOLE, args=[f"--x{c}y"],
                                   error=usage(f"不认识的选项：--{x}"), status=2)),
        ("--color's value", dict(anthology=WHOLE, args=[f"--color=x{c}y"],
                                 error=usage(f"--color 只能是 auto、always 或 never，不能是 {x}"),
                                 status=2)),
        ("-e's value", dict(anthology=WHOLE, args=["-e", f"x{c}y"],
                            error=usage(f"不认识的编码：{x}"), status=2)),
        ("a line of the configuration file",
         dict(anthology=WHOLE, files={"mine.conf": f"-l x{c}y\n"},
              env={"TESSIVAR_CONFIG": "mine.conf"},
              error=config_error("mine.conf", 1, f"这里只能写选项，不能是 {x}"), status=2)),
        ("the configuration file's name",
         dict(anthology=WHOLE, env={"TESSIVAR_CONFIG": f"x{c}y"},
              error=usage(f"配置文件 {x}：没有这个文件"), status=2)),
    ]


# A GBK console can't carry U+009B.
CASES += [dict(case, name=f"echo: {place} with {shown}", posix_only=True,
               **({"consoles": ("utf-8",)} if c > "\x7f" else {}))
          for c, shown in CONTROLS for place, case in echoes(c, shown)]

# The reader options (-l, -Z, -p, -t) read the anthology as poems: a section heading is 第, its
# numerals and one of 卷部册集编辑章回, without ，。？！；, so a verse that begins with 第 is a
# verse. The default dialogue keeps its own rule: any line that begins with 第 is a heading.
READER_PREAMBLE = "诗选\n第一林亭迎好客，殊方此日欢娱。\n【无卷】佚名\n明月无卷。\n"
READER = (READER_PREAMBLE + "第一卷\n【赠别】无名\n第一林亭迎好客，\n明月照离人。\n归来夜坐。\n"
          "【\t夜\t坐】\t李白\n明月在天。\n明月在水。\n第二卷\n【末篇】杜甫\n明月末。\n")
READER_RULE = READER_PREAMBLE + RULE
READER_H1, READER_H2 = "第一卷\n\n", "第二卷\n\n"
NO_VOLUME = "\n【无卷】佚名\n\n明月无卷。\n\n"  # before the first heading: an empty line above
ZENG = "【赠别】无名\n\n第一林亭迎好客，\n\n明月照离人。\n\n归来夜坐。\n\n"
YE = "【\t夜\t坐】\t李白\n\n明月在天。\n\n明月在水。\n\n"
MO = "【末篇】杜甫\n\n明月末。\n\n"
NEEDS_WORD = "至少要有一个要找的词（不带“-”的词）。\n"


def tally(hits, poems):
    return f"共找到 {hits} 处，在 {poems} 首诗中。\n"


# Twenty-three poems whose titles and lines hold 月: more than a page of titles.
MANY = "第一卷\n" + "".join(f"【月{n}】\n月\n" for n in range(23))
MANY_TITLES = [f"【月{n}】\t第一卷\n" for n in range(23)]

CASES += [
    dict(name="reader options: the default dialogue's preamble ends at any line that begins with 第",
         anthology=READER, input="", output="诗选\n" + RULE + P + "\n"),
    dict(name="reader options: -l's preamble ends at the first heading by the stricter rule",
         anthology=READER, args=["-l"], input="", output=READER_RULE + P + "\n"),
    dict(name="reader options: -p, a verse that begins with 第 neither ends the poem nor heads it",
         anthology=READER, args=["-p"], input="离人\n",
         output=READER_RULE + P + E + READER_H1 + ZENG + R + tally(1, 1) + P + "\n"),
    dict(name="reader options: -l, the heading above each block by the stricter rule",
         anthology=READER, args=["-l"], input="林亭\n",
         output=READER_RULE + P + E + "\n第一林亭迎好客，殊方此日欢娱。\n\n" + R + READER_H1 + ZENG
         + R + P + "\n"),
    dict(name="reader options: -q -p, a poem before the first heading has none above it",
         anthology=READER, args=["-pq", "明月"],
         output=E + NO_VOLUME + R + READER_H1 + ZENG + R + READER_H1 + YE + R + READER_H2 + MO + R
         + tally(5, 4)),
    dict(name="-t -q: title, tab, heading; tabs in a title as spaces; nothing after the tab "
         "without a heading", anthology=READER, args=["-t", "-q", "明月"],
         output=E + "【无卷】佚名\t\n【赠别】无名\t第一卷\n【 夜 坐】 李白\t第一卷\n【末篇】杜甫\t第二卷\n"),
    dict(name="-t -q: tabs in a heading as spaces too", anthology="第一卷\t五言\n【题】某\n明月\n",
         args=["-t", "-q", "明月"], output=E + "【题】某\t第一卷 五言\n"),
    dict(name="-t -c: the number of poems", anthology=READER, args=["--titles", "-cq", "明月"],
         output="4\n"),
    dict(name="-t: hits in untitled poems only are not found", anthology=READER,
         args=["-tq", "殊方"], output=E + not_found("殊方", HINT_BOTH), status=1),
    dict(name="-t -l: loose", anthology=READER, args=["-tlq", "離人"],
         output=E + "【赠别】无名\t第一卷\n"),
    dict(name="-t -Z: in the order of the hits, best first, each poem once", anthology=READER,
         args=["-t", "--fuzzy=1", "-q", "明月末"],
         output=E + "【末篇】杜甫\t第二卷\n【无卷】佚名\t\n【赠别】无名\t第一卷\n【 夜 坐】 李白\t第一卷\n"),
    dict(name="-t: twenty lines, the question, Enter goes on", anthology=MANY, args=["-t"],
         input="月\n\n", output=RULE + P + E + "".join(MANY_TITLES[:20]) + Q
         + "".join(MANY_TITLES[20:]) + P + "\n"),
    dict(name="-t: declined at the question", anthology=MANY, args=["-t"], input="月\nq\n",
         output=RULE + P + E + "".join(MANY_TITLES[:20]) + Q + P + "\n"),
    dict(name="-t: exactly twenty lines, no question", anthology=MANY.split("【月20】")[0],
         args=["-t"], input="月\n", output=RULE + P + E + "".join(MANY_TITLES[:20]) + P + "\n"),
    dict(name="-t -q: every line, no question", anthology=MANY, args=["-tq", "月"],
         output=E + "".join(MANY_TITLES)),
    dict(name="config: -t may stand there", anthology=READER, files={"mine.conf": "-t\n"},
         env={"TESSIVAR_CONFIG": "mine.conf"}, input="离人\n",
         output=READER_RULE + P + E + "【赠别】无名\t第一卷\n" + P + "\n"),
]

# -t marks the entry in the lines it lists, title line and heading, as any shown line is marked:
# exactly, loosely (a tab inside the match as a space), in pinyin and its initials, fuzzily; a
# poem listed for a hit in its body has nothing marked.
CASES += [dict(name=f"-t --color always marks the entry: {what}", anthology=READER,
               args=["-t", "--color=always"] + args, output=E + listed)
          for what, args, listed in [
              ("exactly, in a title", ["-q", "末篇"], f"【{ON}末篇{OFF}】杜甫\t第二卷\n"),
              ("exactly, in a heading", ["-q", "一"], f"【赠别】无名\t第{ON}一{OFF}卷\n"),
              ("-l, across a tab", ["-lq", "夜坐"],
               f"【 {ON}夜 坐{OFF}】 李白\t第一卷\n【赠别】无名\t第一卷\n"),
              ("-l, pinyin", ["-lq", "zeng bie"], f"【{ON}赠别{OFF}】无名\t第一卷\n"),
              ("-l, initials", ["-lq", "zb"], f"【{ON}赠别{OFF}】无名\t第一卷\n"),
              ("-Z", ["--fuzzy=1", "-q", "末扁"], f"【{ON}末篇{OFF}】杜甫\t第二卷\n"),
          ]]

# The query language of the reader options: words in one poem, NOT words (-词, －词), fields
# (作者:, 题:). Title hits come first.
CASES += [
    dict(name="query: NOT words alone ask for a word", anthology=READER, args=["-l"],
         input="-明月\n", output=READER_RULE + P + E + NEEDS_WORD + P + "\n"),
    dict(name="query: -q -t, a full-width NOT alone finds nothing", anthology=READER,
         args=["-tq", "－明月"], output=E + NEEDS_WORD, status=1),
    dict(name="query: -q -c, NOT alone counts nothing", anthology=READER,
         args=["-lcq", "-明月"], output="0\n", status=1),
    dict(name="query: two words in one poem, whole, with the tally", anthology=READER,
         args=["-lq", "林亭 明月"], output=E + READER_H1 + ZENG + R + tally(2, 1)),
    dict(name="query: a NOT word leaves out the poems that hold it", anthology=READER,
         args=["-pq", "明月 -离人"],
         output=E + NO_VOLUME + R + READER_H1 + YE + R + READER_H2 + MO + R + tally(4, 3)),
    dict(name="query: -c counts poems", anthology=READER, args=["-lcq", "明月 -离人"],
         output="3\n"),
    dict(name="query: an author's field", anthology=READER, args=["-lq", "作者:杜甫"],
         output=E + READER_H2 + MO + R + tally(1, 1)),
    dict(name="query: a title hit comes first", anthology=READER, args=["-lq", "夜坐"],
         output=E + READER_H1 + YE + R + READER_H1 + ZENG + R),
    dict(name="query: -t, a title hit comes first", anthology=READER, args=["-tlq", "夜坐"],
         output=E + "【 夜 坐】 李白\t第一卷\n【赠别】无名\t第一卷\n"),
]

# A match that runs on from a title into its author (饯远】沈 of 【饯远】沈某) makes no title hit
# unless the title's own part is near enough alone: the title that is the entry comes first.
INTO_AUTHOR = ("诗选\n第一卷\n【饯远】沈某\n明月在此。\n【饯远沈】李白\n秋月。\n【又饯远沈】某\n"
               "饯远沈之歌。\n【明月】丁\n春风。\n")
QIAN, QIAN_SHEN, YOU_QIAN, MING = (f"{title}\t第一卷\n" for title in (
    "【饯远】沈某", "【饯远沈】李白", "【又饯远沈】某", "【明月】丁"))
CASES += [dict(name="titles: " + name, anthology=INTO_AUTHOR, args=args + ["-tq", entry],
               output=E + "".join(listed)) for name, args, entry, listed in [
    ("-l, a match into the author is no title hit", ["-l"], "饯远沈", [QIAN_SHEN, YOU_QIAN, QIAN]),
    ("-l, initials into the author", ["-l"], "jys", [QIAN_SHEN, YOU_QIAN, QIAN]),
    ("-Z, the title a whole difference away alone", ["-Z"], "饯远沈", [QIAN_SHEN, YOU_QIAN, QIAN]),
    ("--fuzzy=1, the title within the difference alone", ["-Z", "--fuzzy=1"], "饯远沈",
     [QIAN_SHEN, QIAN, YOU_QIAN]),
    ("--fuzzy=1, 明月 near 明月夜 alone", ["-Z", "--fuzzy=1"], "明月夜", [MING, QIAN]),
]]

# Quotation marks group words: a NOT term in pinyin takes the pinyin after it unless it is quoted
# or last; a field takes no NOT term or field after it, and one with nothing after it says so.
# Each such entry asks for nothing, as NOT words alone do: status 1 with -q, 0 with -c.
def not_took_pinyin(typed):
    return (f"至少要有一个要找的词（不带“-”的词）：后面连着的拼音都算进了不要的词“{typed}”里。"
            "要找别的词时，请把不要的词放在最后，或者给它加上引号，"
            "如 li bai -du fu 或 -\"du fu\" li bai。\n")


TITLE_BEFORE_NOT = "“题:”后面要有诗题（“-夜坐”是不要的词）。不要这个诗题，请写 -题:夜坐。\n"
TITLE_NEEDED = "“题:”后面要有诗题，如 题:静夜思。\n"
AUTHOR_NEEDED = "“作者:”后面要有作者，如 作者:李白。\n"
LI_BAI = E + READER_H1 + YE + R + tally(1, 1)
SPACED = "【甲】某\n明月 在天\n【乙】某\n明月在天\n"
CASES += [dict({"anthology": READER}, name=f"query: {name}", **case) for name, case in [
    ("a NOT term in pinyin takes the pinyin after it",
     dict(args=["-lq", "-du fu li bai"], output=E + not_took_pinyin("-du fu li bai"), status=1)),
    ("a NOT term in pinyin alone",
     dict(args=["-lq", "-du fu"], output=E + not_took_pinyin("-du fu"), status=1)),
    ("the NOT term last", dict(args=["-lq", "li bai -du fu"], output=LI_BAI)),
    ("the NOT term quoted", dict(args=["-lq", '-"du fu" li bai'], output=LI_BAI)),
    ("the NOT term in Chinese quotation marks",
     dict(args=["-pq", "明月 -“杜甫”"], output=E + NO_VOLUME + R + READER_H1 + ZENG + R + READER_H1
          + YE + R + tally(4, 3))),
    ("a field's pinyin quoted", dict(args=["-pq", '作者:"li bai" 明月在天'],
                                     output=E + READER_H1 + YE + R + tally(2, 1))),
    ("a quoted phrase keeps its space: exact",
     dict(anthology=SPACED, args=["-tq", '"明月 在天"'], output=E + "【甲】某\t\n")),
    ("a quoted phrase keeps its space: loose passes over it",
     dict(anthology=SPACED, args=["-tlq", '"明月 在天"'], output=E + "【甲】某\t\n【乙】某\t\n")),
    ("a field before a NOT term", dict(args=["-tq", "题: -夜坐"], output=E + TITLE_BEFORE_NOT,
                                       status=1)),
    # A field is loose: its minus folds to nothing.
    ("a field before a quoted word takes it", dict(args=["-tq", '题: "-夜坐"'],
                                                   output=E + "【 夜 坐】 李白\t第一卷\n")),
    ("a field with nothing after it", dict(args=["-tq", "作者:"], output=E + AUTHOR_NEEDED,
                                           status=1)),
    # A field is loose: a value that folds to nothing is none.
    ("a field whose quoted value is blank", dict(args=["-tq", '作者:"   "'], output=E + AUTHOR_NEEDED,
                                                status=1)),
    ("a field whose value is a lone quotation mark",
     dict(args=["-tq", '题："'], output=E + TITLE_NEEDED, status=1)),
    ("a field whose value is punctuation", dict(args=["-tlq", "明月 作者：，"],
                                               output=E + AUTHOR_NEEDED, status=1)),
    ("a field with nothing after it, counted", dict(args=["-tcq", "作者:"], output="0\n",
                                                    status=1)),
    ("a field with nothing after it, in the dialogue",
     dict(args=["-l"], input="明月 作者:\n", output=READER_RULE + P + E + AUTHOR_NEEDED + P + "\n")),
]]

# The anthology's control characters (C0 but tab and line breaks, DEL, C1) go to a file or a
# pipe as stored, marks or none; at a terminal they are written out (tests/terminal/controls.py,
# which runs the same table there). GBK has no C1: a UTF-8 file holds one.
CONTROLLED = ("序\x1b]0;PWNED\x07言\n第一卷\n【静夜思\x1b]0;PWNED\x07】李白\n"
              "床前\x1b[31m明月光\x7f，疑是地上霜。\n")
CONTROLLED_TITLE = "【静夜思\x1b]0;PWNED\x07】李白"


def controlled_block(on, off):
    return f"第一卷\n\n{CONTROLLED_TITLE}\n\n床前\x1b[31m{on}明月{off}光\x7f，疑是地上霜。\n\n"


def with_c1(text):
    return text.replace("疑是", "疑是\u009b")


# What runs (`what`), its arguments and input, and its output with `on` and `off` around found
# text; the anthology is CONTROLLED in GBK unless `encoding` says otherwise.
CONTROLLED_RUNS = [
    dict(what="the dialogue", args=[], input="明月\n",
         output=lambda on, off: "序\x1b]0;PWNED\x07言\n" + RULE + P + E
         + controlled_block(on, off) + R + P + "\n"),
    dict(what="-q", args=["-q", "明月"], output=lambda on, off: E + controlled_block(on, off) + R),
    dict(what="-p", args=["-pq", "明月"],
         output=lambda on, off: E + controlled_block(on, off) + R + tally(1, 1)),
    dict(what="-t", args=["-tq", "明月"], output=lambda on, off: E + CONTROLLED_TITLE + "\t第一卷\n"),
    dict(what="-l", args=["-lq", "明月"], output=lambda on, off: E + controlled_block(on, off) + R),
    dict(what="-Z", args=["-Zq", "明月"], output=lambda on, off: E + controlled_block(on, off) + R),
    dict(what="-q, a UTF-8 file with C1", args=["-e", "utf-8", "-q", "明月"], encoding="utf-8",
         output=lambda on, off: E + with_c1(controlled_block(on, off)) + R),
]

CASES += [dict(name=f"control characters as stored into a pipe: {run['what']}"
               + (", --color=always" if marks else ""),
               anthology=with_c1(CONTROLLED) if "encoding" in run else CONTROLLED,
               **({"encoding": run["encoding"]} if "encoding" in run else {}),
               args=run["args"] + (["--color=always"] if marks else []),
               input=run.get("input", ""),
               output=run["output"](ON, OFF) if marks else run["output"]("", ""))
          for run in CONTROLLED_RUNS for marks in (False, True)]
