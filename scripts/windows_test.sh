#!/usr/bin/env bash
# Cross-builds tessivar.exe with mingw-w64 and runs the end-to-end cases against it under wine:
# all of them in a Simplified-Chinese system (code page 936, GBK), the Big5 ones in a
# Traditional-Chinese system (code page 950), and the UTF-8 ones and the GB18030 ones in a system
# whose ANSI code page is UTF-8 (65001; wine takes it for a Hindi locale, which has no code page
# of its own); then drives the Windows console under wine in tmux, and checks the zip.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/scripts/deps.sh"
need g++ cmake make pkg-config libedit-dev g++-mingw-w64-x86-64-posix wine wine64 python3 tmux locales

# The build commands as README.md gives them (its lines that build build/win64), run as they
# stand from the checkout's root, so that the README can't drift from what works. The tables are
# in the repository: the cross build needs no generator and no library of the build machine's.
# Warnings are errors here, through CXXFLAGS, which the README's commands leave alone; the cache
# is made anew, so that nothing but those commands configures the build. TESSIVAR_WIN_BUILD puts
# the build elsewhere than build/win64.
cd "$here"
build=${TESSIVAR_WIN_BUILD:-build/win64}
mapfile -t commands < <(grep -E '^    cmake .*build/win64' README.md | sed "s|build/win64|$build|g")
if [ ${#commands[@]} -ne 2 ]; then
  echo "FAIL README.md: expected the two commands that build build/win64" >&2
  exit 1
fi
rm -f "$build/CMakeCache.txt"
for command in "${commands[@]}"; do
  echo "+ ${command#    }"
  CXXFLAGS=-Werror CMAKE_BUILD_PARALLEL_LEVEL=$(nproc) bash -c "$command" >/dev/null
done
build=$(cd "$build" && pwd)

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
for locale in zh_CN.GBK zh_TW.BIG5 zh_CN.UTF-8 hi_IN.UTF-8; do
  if [ ! -d "$locales/$locale" ]; then
    mkdir -p "$locales"
    localedef -i "${locale%%.*}" -f "${locale#*.}" "$locales/$locale" || [ -d "$locales/$locale" ]
  fi
done

run() {  # locale, code page, cases
  python3 "$here/tests/e2e/run.py" "$build/tessivar.exe" --wrapper wine --windows \
    --console "$2" --cases "$3" --env LANG="$1" --env LC_ALL="$1" --env LOCPATH="$locales"
}
# The four runs wait mostly on wine starting each case, so they run side by side (one wineserver
# serves them all); each one's report is shown whole, in order, and any failure fails the script.
logs=$(mktemp -d)
pids=()
run zh_CN.GBK gbk gbk >"$logs/1" 2>&1 & pids+=($!)
run zh_TW.BIG5 big5 big5 >"$logs/2" 2>&1 & pids+=($!)
run hi_IN.UTF-8 utf-8 utf-8 >"$logs/3" 2>&1 & pids+=($!)
run hi_IN.UTF-8 utf-8 gb18030 >"$logs/4" 2>&1 & pids+=($!)
failed=0
for k in 1 2 3 4; do
  wait "${pids[k - 1]}" || failed=1
  cat "$logs/$k"
done
rm -rf "$logs"
[ "$failed" = 0 ] || exit 1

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

# Another program that holds the anthology open for writing (here cmd, which appends tessivar's
# error output to it) does not keep it from being read.
scratch=$(mktemp -d)
printf '\xd0\xf2\r\n\xb5\xda\xd2\xbb\r\n' >"$scratch/Tessivar.txt"  # 序, 第一 in GBK
cp "$build/tessivar.exe" "$scratch/"
shown=$(cd "$scratch" && LOCPATH="$locales" LANG=zh_CN.GBK LC_ALL=zh_CN.GBK \
  wine cmd /c "tessivar.exe 2>>Tessivar.txt" </dev/null | od -An -tx1 | tr -d ' \n')
rm -rf "$scratch"
case "$shown" in
  d0f20d0a3d3d*) echo "ok   an anthology another program holds open for writing opens" ;;
  *) echo "FAIL an anthology held open for writing: the program showed $shown" >&2; exit 1 ;;
esac

# The reader's defaults in %APPDATA%\tessivar\config (wine sets APPDATA itself, inside the
# prefix): there -p makes -c count poems: the heading 第一, and the poem 【一】 with its line 一.
# A tester's own file there is put back afterwards.
appdata="$WINEPREFIX/drive_c/users/$(whoami)/AppData/Roaming"
mkdir -p "$appdata/tessivar"
[ ! -e "$appdata/tessivar/config" ] || mv "$appdata/tessivar/config" "$appdata/tessivar/config.kept"
printf '# mine\r\n-p\r\n' >"$appdata/tessivar/config"
scratch=$(mktemp -d)
printf '\xd0\xf2\r\n\xb5\xda\xd2\xbb\r\n\xa1\xbe\xd2\xbb\xa1\xbf\r\n\xd2\xbb\r\n' >"$scratch/Tessivar.txt"
shown=$(cd "$scratch" && LOCPATH="$locales" LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8 \
  wine "$build/tessivar.exe" -q 一 -c </dev/null | tr -d '\r')
rm -rf "$scratch" "$appdata/tessivar/config"
case "$shown" in
  2) echo "ok   the defaults in %APPDATA%\\tessivar\\config" ;;
  *) echo "FAIL the defaults in %APPDATA%: the program counted $shown, not 2 poems" >&2; exit 1 ;;
esac

# A folder there instead of the file is passed over with one warning: -c counts the three lines.
mkdir "$appdata/tessivar/config"
scratch=$(mktemp -d)
printf '\xd0\xf2\r\n\xb5\xda\xd2\xbb\r\n\xa1\xbe\xd2\xbb\xa1\xbf\r\n\xd2\xbb\r\n' >"$scratch/Tessivar.txt"
shown=$(cd "$scratch" && LOCPATH="$locales" LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8 \
  wine "$build/tessivar.exe" -q 一 -c </dev/null 2>"$scratch/error" | tr -d '\r')
warned=$(iconv -f gbk -t utf-8 "$scratch/error" | grep -c '不是普通文件，没有用它' || true)
rm -rf "$scratch"
rmdir "$appdata/tessivar/config"
[ ! -e "$appdata/tessivar/config.kept" ] || mv "$appdata/tessivar/config.kept" "$appdata/tessivar/config"
case "$shown:$warned" in
  3:1) echo "ok   a folder at %APPDATA%\\tessivar\\config: one warning, and the run goes on" ;;
  *) echo "FAIL a folder at %APPDATA%: counted $shown, $warned warnings" >&2; exit 1 ;;
esac

# The Windows console itself, in a terminal.
python3 "$here/tests/terminal/windows.py" "$build/tessivar.exe" "$locales"

# The zip holds the program, stripped, the README for Windows, the sample anthology, the licence
# and notices, and the PowerShell completion.
rm -f "$build"/*.zip
(cd "$build" && cpack >/dev/null)
python3 - "$build"/tessivar-*-windows.zip <<'PY'
import struct, sys, zipfile
archive = zipfile.ZipFile(sys.argv[1])
files = {name.split("/")[-1]: name for name in archive.namelist()}
missing = {"tessivar.exe", "README.txt", "Tessivar.txt", "LICENSE.txt", "NOTICES.txt",
           "tessivar.ps1"} - set(files)
if missing:
    sys.exit(f"the zip lacks {sorted(missing)}")
# A stripped program has no COFF symbol table: the file header's pointer to it is 0.
exe = archive.read(files["tessivar.exe"])
header = struct.unpack_from("<I", exe, 0x3C)[0] + 4
if struct.unpack_from("<I", exe, header + 8)[0] != 0:
    sys.exit("tessivar.exe in the zip is not stripped")
PY
echo "the zip holds tessivar.exe (stripped), README.txt, Tessivar.txt, LICENSE.txt, NOTICES.txt" \
  "and tessivar.ps1"
