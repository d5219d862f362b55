#!/usr/bin/env bash
# Builds tessivar and runs every test: the unit tests, the layers' check and the end-to-end cases
# in a plain build, whose program the Debian package then ships, checked by lintian and unpacked
# into a scratch folder; the tests again under AddressSanitizer and UndefinedBehaviorSanitizer;
# the full-screen reader's soak under ThreadSanitizer; then each fuzz target for a bounded time
# (TESSIVAR_FUZZ_SECONDS, 60 by default); then the Windows build under wine.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/scripts/deps.sh"
need g++ cmake make pkg-config libc6-dev libedit-dev libopencc-dev libopencc-data unicode-data libgtest-dev python3 time tmux \
  locales clang-14 libclang-rt-14-dev dpkg-dev man-db groff-base lintian

jobs=$(nproc)
configure() {  # folder, build type, cmake flags...
  local build="$here/build/$1" type=$2
  shift 2
  cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE="$type" -DTESSIVAR_WERROR=ON "$@" >/dev/null
}

# The plain build is the package's build type, so that the program the tests run is the one the
# package ships, built once; in a folder of its own, apart from build/test, the developer's
# RelWithDebInfo build, which it would otherwise rebuild.
echo "== plain build" >&2
configure plain Release
cmake --build "$here/build/plain" -j"$jobs"
ctest --test-dir "$here/build/plain" --output-on-failure -j"$jobs"

echo "== Debian package" >&2
rm -f "$here"/build/plain/*.deb
(cd "$here/build/plain" && cpack >/dev/null)
"$here/tests/package/check.sh" "$here"/build/plain/tessivar_*.deb

echo "== sanitized build" >&2
configure asan RelWithDebInfo -DTESSIVAR_SANITIZE=ON
cmake --build "$here/build/asan" -j"$jobs"
ctest --test-dir "$here/build/asan" --output-on-failure -j"$jobs"

# The full-screen reader's threads (the search beside the keys and the screen) under
# ThreadSanitizer: the program alone, driven by the soak on a synthetic anthology of about 3,800
# poems; the other tests have run in the builds above.
echo "== thread-sanitized build" >&2
configure tsan RelWithDebInfo -DTESSIVAR_TSAN=ON -DTESSIVAR_TESTS=OFF
cmake --build "$here/build/tsan" -j"$jobs" --target tessivar
python3 "$here/bench/make_anthology.py" "$here/build/tsan/soak.txt" 1
python3 "$here/tests/terminal/soak.py" "$here/build/tsan/tessivar" "$here/build/tsan/soak.txt" \
  --keys 300 --seed 1

# The fuzz targets, and the program itself so that clang compiles every source file too; the
# unit tests and the generators have run already.
echo "== fuzzing" >&2
configure fuzz RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 -DTESSIVAR_FUZZ=ON \
  -DTESSIVAR_TESTS=OFF -DTESSIVAR_FUZZ_SECONDS="${TESSIVAR_FUZZ_SECONDS:-60}"
cmake --build "$here/build/fuzz" -j"$jobs" --target fuzz_targets tessivar
ctest --test-dir "$here/build/fuzz" -R '^fuzz_' --no-tests=error --output-on-failure -j"$jobs"

echo "== Windows build, under wine" >&2
"$here/scripts/windows_test.sh"
