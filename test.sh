#!/usr/bin/env bash
# Builds tessivar and runs every test: the unit tests and the end-to-end cases, once in a plain
# build and once under AddressSanitizer and UndefinedBehaviorSanitizer; then each fuzz target
# for a bounded time (TESSIVAR_FUZZ_SECONDS, 60 by default); then the Debian package, checked
# by lintian and unpacked into a scratch folder; then the Windows build under wine.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/scripts/deps.sh"
need g++ cmake make pkg-config libc6-dev libedit-dev libopencc-dev libopencc-data unicode-data libgtest-dev python3 time tmux \
  locales clang-14 libclang-rt-14-dev dpkg-dev man-db groff-base lintian

jobs=$(nproc)
configure() {  # folder, cmake flags...
  local build="$here/build/$1"
  shift
  cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSIVAR_WERROR=ON "$@" \
    >/dev/null
  cmake --build "$build" -j"$jobs"
}

echo "== plain build" >&2
configure test
ctest --test-dir "$here/build/test" --output-on-failure -j"$jobs"

echo "== sanitized build" >&2
configure asan -DTESSIVAR_SANITIZE=ON
ctest --test-dir "$here/build/asan" --output-on-failure -j"$jobs"

echo "== fuzzing" >&2
configure fuzz -DCMAKE_CXX_COMPILER=clang++-14 -DTESSIVAR_FUZZ=ON \
  -DTESSIVAR_FUZZ_SECONDS="${TESSIVAR_FUZZ_SECONDS:-60}"
ctest --test-dir "$here/build/fuzz" -R '^fuzz_' --output-on-failure -j"$jobs"

echo "== Debian package" >&2
cmake -S "$here" -B "$here/build/package" -DCMAKE_BUILD_TYPE=Release -DTESSIVAR_TESTS=OFF \
  -DTESSIVAR_WERROR=ON >/dev/null
cmake --build "$here/build/package" -j"$jobs" >/dev/null
rm -f "$here"/build/package/*.deb
(cd "$here/build/package" && cpack >/dev/null)
"$here/tests/package/check.sh" "$here"/build/package/tessivar_*.deb

echo "== Windows build, under wine" >&2
"$here/scripts/windows_test.sh"
