#!/usr/bin/env bash
# Builds tessivar and runs every test: unit tests and end-to-end cases against the built binary,
# once in a plain build and once under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/scripts/deps.sh"
need g++ cmake make libc6-dev libgtest-dev python3

jobs=$(nproc)
for variant in test asan; do
  build="$here/build/$variant"
  flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSIVAR_WERROR=ON)
  [ "$variant" = asan ] && flags+=(-DTESSIVAR_SANITIZE=ON)
  echo "== $variant build" >&2
  cmake -S "$here" -B "$build" "${flags[@]}" >/dev/null
  cmake --build "$build" -j"$jobs"
  ctest --test-dir "$build" --output-on-failure -j"$jobs"
done
