#!/usr/bin/env bash
# Unpacks the Debian package into a scratch folder (not onto the machine), runs the unpacked
# program on the sample anthology and compares its dialogue with the expected bytes, and checks
# that man renders the manual page without warnings.
# usage: check.sh PACKAGE.deb
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dpkg-deb -x "$1" "$scratch"

cd "$here/examples"
printf '静夜思\n' | LC_ALL=C.UTF-8 "$scratch/usr/bin/tessivar" >"$scratch/session.txt"
cmp "$scratch/session.txt" "$here/tests/package/session.txt"

page="$scratch/usr/share/man/man1/tessivar.1"
[ -f "$page" ]
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
if [ -n "$warnings" ]; then
  echo "man warns about tessivar.1:" >&2
  echo "$warnings" >&2
  exit 1
fi
echo "the package's program and manual page are as expected"
