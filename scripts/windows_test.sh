#!/usr/bin/env bash
# Cross-builds tessivar.exe with mingw-w64 and runs the end-to-end cases against it under wine:
# all of them in a Simplified-Chinese system (code page 936, GBK), and the Big5 ones in a
# Traditional-Chinese system (code page 950); then drives the Windows console under wine in
# tmux, and checks the zip.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/scripts/deps.sh"
need g++ cmake make pkg-config libedit-dev g++-mingw-w64-x86-64-posix wine wine64 python3 tmux locales

# The tables (loose search's, the code pages') are in the repository: the cross build needs no
# generator and no library of the build machine's.
build="$here/build/win64"
cmake -S "$here" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DTESSIVAR_TESTS=OFF -DTESSIVAR_WERROR=ON >/dev/null
cmake --build "$build" -j"$(nproc)"

export WINEPREFIX="$build/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "Preparing the wine prefix" >&2
  wineboot --init >/dev/null 2>&1
fi
# One wine server for the whole run, rather than one started for each case.
wineserver --kill >/dev/null 2>&1 || true
wineserver --wait >/dev/null 2>&1 || true
wineserver --persistent=300
trap 'wineserver --kill >/dev/null 2>&1 || true' EXIT
# The first program of a wine session starts wine's own services, which would otherwise hold on
# to the first case's output pipe.
wine cmd.exe /c exit </dev/null >/dev/null 2>&1

# Wine reads the command line and file names in the Unix locale's character set: the locales
# are compiled into the build folder, not installed.
locales="$build/locale"
for locale in zh_CN.GBK zh_TW.BIG5 zh_CN.UTF-8; do
  if [ ! -d "$locales/$locale" ]; then
    mkdir -p "$locales"
    localedef -i "${locale%%.*}" -f "${locale#*.}" "$locales/$locale" || [ -d "$locales/$locale" ]
  fi
done

run() {  # locale, code page, cases
  python3 "$here/tests/e2e/run.py" "$build/tessivar.exe" --wrapper wine --windows \
    --console "$2" --cases "$3" --env LANG="$1" --env LC_ALL="$1" --env LOCPATH="$locales"
}
run zh_CN.GBK gbk gbk
run zh_TW.BIG5 big5 big5

# A path with characters outside the ANSI code page (Korean, under code page 936) opens: the
# program takes its arguments from the UTF-16 command line. Under a UTF-8 Unix locale wine
# passes them on whole.
scratch=$(mktemp -d)
mkdir "$scratch/한국"
printf '\xd0\xf2\r\n\xb5\xda\xd2\xbb\r\n' >"$scratch/한국/시.txt"  # 序, 第一 in GBK
shown=$(cd "$scratch" && LOCPATH="$locales" LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8 \
  wine "$build/tessivar.exe" 한국/시.txt </dev/null | od -An -tx1 | tr -d ' \n')
rm -rf "$scratch"
case "$shown" in
  d0f20d0a3d3d*) echo "ok   a path outside the ANSI code page opens" ;;
  *) echo "FAIL a path outside the ANSI code page: the program showed $shown" >&2; exit 1 ;;
esac

# The Windows console itself, in a terminal.
python3 "$here/tests/terminal/windows.py" "$build/tessivar.exe" "$locales"

# The zip holds the program, the README and the sample anthology.
rm -f "$build"/*.zip
(cd "$build" && cpack >/dev/null)
python3 - "$build"/tessivar-*-windows.zip <<'PY'
import sys, zipfile
names = {name.split("/")[-1] for name in zipfile.ZipFile(sys.argv[1]).namelist()}
missing = {"tessivar.exe", "README.md", "Tessivar.txt"} - names
sys.exit(f"the zip lacks {sorted(missing)}" if missing else 0)
PY
echo "the zip holds tessivar.exe, README.md and Tessivar.txt"
