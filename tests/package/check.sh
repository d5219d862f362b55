#!/usr/bin/env bash
# Checks the Debian package: lintian finds no error and no warning in it; unpacked into a scratch
# folder (not onto the machine), its program runs on the sample anthology that it ships and its
# dialogue is the expected bytes; man renders its manual page without warnings; its bash
# completion offers the options and the encodings that the program accepts, and every option of
# --help is in the completions for bash, zsh, fish and PowerShell.
# usage: check.sh PACKAGE.deb
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# The tester's own configuration file stays out of the program's runs.
unset TESSIVAR_CONFIG
export XDG_CONFIG_HOME="$scratch/no-configuration"

# Informational tags (the hardening that Debian's own build flags would add) are shown, not
# failed on.
lintian --fail-on error,warning --display-info "$1" 2> >(grep -v 'running with root privileges' >&2)

dpkg-deb -x "$1" "$scratch"
program="$scratch/usr/bin/tessivar"

cd "$scratch/usr/share/doc/tessivar/examples"
printf '静夜思\n' | LC_ALL=C.UTF-8 "$program" >"$scratch/session.txt"
cmp "$scratch/session.txt" "$here/tests/package/session.txt"
cmp Tessivar.txt "$here/examples/Tessivar.txt"

page="$scratch/usr/share/man/man1/tessivar.1.gz"
[ -f "$page" ]
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
if [ -n "$warnings" ]; then
  echo "man warns about tessivar.1:" >&2
  echo "$warnings" >&2
  exit 1
fi

# What the bash completion offers for the words given, the last being the one completed, in the
# folder of the sample anthology.
complete_words() {
  bash -c 'source "$0"; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _tessivar
           printf "%s\n" "${COMPREPLY[@]}"' \
    "$scratch/usr/share/bash-completion/completions/tessivar" tessivar "$@"
}
expect() {  # what, expected, got
  if [ "$2" != "$3" ]; then
    printf 'FAIL completion of %s: expected\n%s\ngot\n%s\n' "$1" "$2" "$3" >&2
    exit 1
  fi
}
expect "tessivar --enc" "--encoding" "$(complete_words --enc)"
encodings=$(complete_words --encoding '')
expect "tessivar --encoding ''" \
  "$(printf '%s\n' gbk cp936 gb18030 big5 cp950 utf-8 utf8 utf-16 utf16)" "$encodings"
expect "tessivar --encoding=u" \
  "$(printf '%s\n' --encoding=utf-8 --encoding=utf8 --encoding=utf-16 --encoding=utf16)" \
  "$(complete_words --encoding=u)"
# bash splits --encoding=u at the =, as its word breaks hold it.
expect "tessivar --encoding = u" "$(printf '%s\n' utf-8 utf8 utf-16 utf16)" \
  "$(complete_words --encoding = u)"
expect "tessivar --color ''" "$(printf '%s\n' auto always never)" "$(complete_words --color '')"
expect "tessivar -l Tess" "Tessivar.txt" "$(complete_words -l Tess)"
# A cluster of short options ending in one that takes a value: the next word is that value.
expect "tessivar -le ''" "$encodings" "$(complete_words -le '')"
expect "tessivar -lq ''" "" "$(complete_words -lq '')"
expect "tessivar -leq Tess" "Tessivar.txt" "$(complete_words -leq Tess)"

# Every option that --help lists is offered by the bash completion for -, and named in the
# completions for zsh, fish and PowerShell (the last is the Windows zip's, from the sources).
mapfile -t options < <(LC_ALL=C.UTF-8 "$program" --help | grep -E '^  -' | sed -E 's/^  //; s/ {2,}.*//' |
  grep -oE -- '--?[A-Za-z][A-Za-z-]*')
[ "${#options[@]}" -gt 0 ]
offered=$(complete_words -)
zsh_file="$scratch/usr/share/zsh/vendor-completions/_tessivar"
fish_file="$scratch/usr/share/fish/vendor_completions.d/tessivar.fish"
ps1_file="$here/completions/tessivar.ps1"
for option in "${options[@]}"; do
  missing=()
  grep -qxF -- "$option" <<<"$offered" || missing+=(bash)
  grep -qE -- "[{'(),]$option[]+=[,}'-]" "$zsh_file" || missing+=(zsh)
  if [[ $option == --* ]]; then
    grep -qE -- "-l ${option#--}( |$)" "$fish_file" || missing+=(fish)
  else
    grep -qE -- "-s ${option#-}( |$)" "$fish_file" || missing+=(fish)
  fi
  grep -qF -- "'$option'" "$ps1_file" || missing+=(PowerShell)
  if [ "${#missing[@]}" -gt 0 ]; then
    echo "FAIL $option, which --help lists, is missing from the completion of: ${missing[*]}" >&2
    exit 1
  fi
done
# Every encoding offered is one that the program takes (an empty anthology ends with status 0).
: >"$scratch/empty.txt"
for encoding in $encodings; do
  if ! "$program" -e "$encoding" "$scratch/empty.txt" </dev/null >/dev/null; then
    echo "FAIL the completion offers -e $encoding, which the program refuses" >&2
    exit 1
  fi
done
echo "the package is clean to lintian; its program, manual page and completion are as expected"
