# bash completion for tessivar                              -*- shell-script -*-
# Options, the values of --encoding and --color, and file names for the anthology. Needs nothing
# of the bash-completion package.

_tessivar() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=
  ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
  # With = among the word breaks (bash's default), --encoding=gb comes as three words.
  local attached= prefix=
  if [[ $cur == = ]]; then
    cur= attached=1
  elif [[ $prev == = ]] && ((COMP_CWORD > 1)); then
    prev=${COMP_WORDS[COMP_CWORD - 2]} attached=1
  elif [[ $cur == --*=* ]]; then
    # = breaks no words here: each value replaces the whole word, so it keeps its option.
    prefix=${cur%%=*}= prev=${cur%%=*} cur=${cur#*=} attached=1
  fi

  local word
  for word in "${COMP_WORDS[@]:1:COMP_CWORD-1}"; do
    if [[ $word == -- ]]; then
      compopt -o filenames 2>/dev/null
      mapfile -t COMPREPLY < <(compgen -f -- "$cur")
      return
    fi
  done

  # In a cluster of short options (-le, -lq) the last one takes the next word.
  [[ $prev =~ ^-[lZptchVb]+([eq])$ ]] && prev=-${BASH_REMATCH[1]}
  case $prev in
    -e | --encoding)
      mapfile -t COMPREPLY < <(compgen -P "$prefix" \
        -W 'gbk cp936 gb18030 big5 cp950 utf-8 utf8 utf-16 utf16' -- "$cur")
      return ;;
    --color)
      mapfile -t COMPREPLY < <(compgen -P "$prefix" -W 'auto always never' -- "$cur")
      return ;;
    --fuzzy)
      # Only --fuzzy=N takes a value: a word after --fuzzy is the anthology.
      if [[ -n $attached ]]; then
        mapfile -t COMPREPLY < <(compgen -P "$prefix" -W '0 1 2 3 4 5 6 7 8 9' -- "$cur")
        return
      fi ;;
    -q | --query)
      COMPREPLY=()  # an entry to look up: any text
      return ;;
  esac

  if [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W '-e --encoding --color -l --loose -Z --fuzzy -p --poems
      -t --titles -q --query -c --count -b --browse --no-config --history -h --help -V --version --' -- "$cur")
    return
  fi
  compopt -o filenames 2>/dev/null
  mapfile -t COMPREPLY < <(compgen -f -- "$cur")
}
complete -F _tessivar tessivar
