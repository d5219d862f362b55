#!/usr/bin/env bash
# Checks that `cmake --install` makes every folder it creates 0755 under a umask of 077 (as root's
# often is), the prefix and DESTDIR included, and leaves the mode of folders already there alone:
# into a fresh prefix two folders deep, with --strip; into a new prefix in a folder of mode 0700;
# into a prefix of mode 0700 that is there with its bin; into a prefix with .. in it; and under
# DESTDIR with the prefix /usr, as cpack installs.
# usage: install.sh BUILD_FOLDER
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0

install() {  # cmake --install's arguments
  (umask 077 && cmake --install "$build" "$@" >/dev/null)
}
# Every folder under TOP (TOP included) is 0755 but the KEPT folders, there before the install,
# which are still 0700; and the program is in bin under PREFIX.
check() {  # what, top, prefix, kept...
  local what=$1 top=$2 prefix=$3 folder mode want
  shift 3
  [ -x "$prefix/bin/tessivar" ] || { echo "FAIL $what: no $prefix/bin/tessivar" >&2; failed=1; }
  while IFS= read -r folder; do
    want=755
    for kept in "$@"; do
      [ "$folder" != "$kept" ] || want=700
    done
    mode=$(stat -c %a "$folder")
    if [ "$mode" != "$want" ]; then
      echo "FAIL $what: ${folder#"$scratch"/} is $mode, not $want" >&2
      failed=1
    fi
  done < <(find "$top" -type d; [ $# = 0 ] || printf '%s\n' "$@")
}

install --prefix "$scratch/fresh/usr" --strip
check "a fresh prefix" "$scratch/fresh" "$scratch/fresh/usr"

mkdir -m 700 "$scratch/private"
install --prefix "$scratch/private/usr"
check "a prefix in a private folder" "$scratch/private/usr" "$scratch/private/usr" \
  "$scratch/private"

mkdir -m 700 -p "$scratch/home" "$scratch/home/bin"
install --prefix "$scratch/home"
check "a prefix that is there, and its bin" "$scratch/home" "$scratch/home" "$scratch/home" \
  "$scratch/home/bin"

# A prefix that goes through a folder and back makes that folder too, as mkdir -p does.
mkdir -m 700 "$scratch/dots"
install --prefix "$scratch/dots/q/../r/"
check "a prefix with .. in it" "$scratch/dots/r" "$scratch/dots/r" "$scratch/dots"
check "a folder the prefix goes back out of" "$scratch/dots/q" "$scratch/dots/r" "$scratch/dots"

DESTDIR="$scratch/stage" install --prefix /usr
check "DESTDIR" "$scratch/stage" "$scratch/stage/usr"
[ -f "$scratch/stage/usr/share/zsh/vendor-completions/_tessivar" ] ||
  { echo "FAIL DESTDIR: the zsh completion is not in vendor-completions" >&2; failed=1; }

[ "$failed" = 0 ] && echo "every folder the install makes is 0755; the others keep their mode"
exit "$failed"
