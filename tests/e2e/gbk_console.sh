#!/usr/bin/env bash
# Runs the end-to-end cases with the console in a GBK locale: what the reader types and what the
# program shows are GBK. The locale is compiled into the build folder, not installed.
# usage: gbk_console.sh BINARY LOCALE_FOLDER [run.py flags...]
set -euo pipefail
binary=$1 locales=$2
shift 2
if [ ! -d "$locales/zh_CN.GBK" ]; then
  mkdir -p "$locales"
  localedef -i zh_CN -f GBK "$locales/zh_CN.GBK" || [ -d "$locales/zh_CN.GBK" ]
fi
exec python3 "$(dirname "$0")/run.py" "$binary" --console gbk \
  --env LOCPATH="$locales" --env LC_ALL=zh_CN.GBK "$@"
