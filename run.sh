#!/usr/bin/env bash
# Builds tessivar and runs it on the sample anthology in examples/.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/scripts/deps.sh"
need g++ cmake make pkg-config libc6-dev libedit-dev
cmake -S "$here" -B "$here/build/release" -DCMAKE_BUILD_TYPE=Release -DTESSIVAR_TESTS=OFF >/dev/null
cmake --build "$here/build/release" -j"$(nproc)" --target tessivar >/dev/null
cd "$here/examples"
exec "$here/build/release/tessivar"
