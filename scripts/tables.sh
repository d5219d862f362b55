#!/usr/bin/env bash
# Generates the tables that the program carries, from the data installed on this machine:
# OpenCC's traditional to simplified characters, Unicode's punctuation and white space, its
# default-ignorable code points, its case folding, the variant forms and the Mandarin readings
# of its Unihan database (Debian's unicode-data), the columns a terminal gives each character
# (its East Asian widths and general categories), and the code pages' tables (the C library's
# iconv).
# They are kept in the repository, so that no build runs a generator.
#
# usage: tables.sh write|check FOLD_TABLE_GEN CODEPAGE_TABLE_GEN
#   write: replaces the tables in the source tree with fresh ones;
#   check: fails, with a diff, when a table in the source tree differs from a fresh one.
# The build runs it: `cmake --build BUILD --target update_tables` writes, the test
# `tables_current` checks.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
[ $# -eq 3 ] && { [ "$1" = write ] || [ "$1" = check ]; } ||
  { echo "usage: tables.sh write|check FOLD_TABLE_GEN CODEPAGE_TABLE_GEN" >&2; exit 2; }
mode=$1 fold_table_gen=$2 codepage_table_gen=$3
fresh=$(mktemp -d)
trap 'rm -rf "$fresh"' EXIT

generate() {  # table (path in the source tree), command...
  local table=$1
  shift
  "$@" >"$fresh/${table##*/}"
  if [ "$mode" = write ]; then
    cp "$fresh/${table##*/}" "$here/$table"
    echo "wrote $table"
  elif ! cmp -s "$here/$table" "$fresh/${table##*/}"; then
    echo "FAIL $table differs from what its generator makes now:"
    diff -u --label "$table (committed)" --label "$table (generated)" "$here/$table" \
      "$fresh/${table##*/}" | head -n 40 || true
    stale=1
  else
    echo "ok   $table"
  fi
}

stale=0
generate src/fold/fold_table.inc "$fold_table_gen"
# The variants are folded on top of OpenCC's table: the one just made.
generate src/fold/variants.inc python3 "$here/src/fold/variants_gen.py" "$fresh/fold_table.inc"
generate src/fold/punctuation.inc python3 "$here/src/fold/punctuation_gen.py"
generate src/fold/ignorable.inc python3 "$here/src/fold/ignorable_gen.py"
generate src/fold/case_folding.inc python3 "$here/src/fold/case_folding_gen.py"
generate src/pinyin/readings.inc python3 "$here/src/pinyin/readings_gen.py"
generate src/text/width.inc python3 "$here/src/text/width_gen.py"
generate src/platform/codepage_tables.inc "$codepage_table_gen" \
  Gbk=GBK Gb18030=GB18030+quads Big5=BIG5 Cp950=CP950
generate src/platform/gb18030_text.inc "$codepage_table_gen" --text Gb18030=GB18030
if [ "$stale" -ne 0 ]; then
  echo "Regenerate them with: cmake --build BUILD --target update_tables" >&2
  exit 1
fi
