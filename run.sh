#!/usr/bin/env bash
# Builds tessivar and runs it on the sample anthology in examples/.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/scripts/deps.sh"
need g++ cmake make pkg-config libc6-dev libedit-dev
# Progress goes to standard error: standard output is the program's alone.
if [ -x "$here/build/release/tessivar" ]; then
  echo "building tessivar (only what changed)…" >&2
else
  echo "building tessivar (the first run takes a minute or so)…" >&2
fi
cmake -S "$here" -B "$here/build/release" -DCMAKE_BUILD_TYPE=Release -DTESSIVAR_TESTS=OFF >/dev/null
cmake --build "$here/build/release" -j"$(nproc)" --target tessivar >/dev/null
echo "starting tessivar on the sample anthology in examples/" >&2
cd "$here/examples"
exec "$here/build/release/tessivar"
