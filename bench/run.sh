#!/usr/bin/env bash
# Builds a Release tessivar and prints how it measures against iconv and ripgrep on a large
# anthology: the path given, else the shared corpus beside this repository, else a synthetic
# anthology of 54 MB made for the run. Also runs the decoder and scan micro-benchmarks.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/scripts/deps.sh"
need g++ cmake make pkg-config libc6-dev libedit-dev libopencc-dev libopencc-data libbenchmark-dev ripgrep python3

build="$here/build/bench"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTESSIVAR_TESTS=OFF \
  -DTESSIVAR_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null

anthology=${1:-}
if [ -z "$anthology" ] && [ -f "$here/../shared/corpus/large.txt" ]; then
  anthology="$here/../shared/corpus/large.txt"
fi
if [ -z "$anthology" ]; then
  anthology=$(mktemp --suffix=.txt)
  trap 'rm -f "$anthology"' EXIT
  echo "Making a synthetic anthology of 54 MB..." >&2
  python3 "$here/bench/make_anthology.py" "$anthology" 54
fi

"$build/codepage_bench" "$anthology" --benchmark_min_time=0.5
"$build/find_bench" "$anthology" --benchmark_min_time=0.5
echo
python3 "$here/bench/report.py" "$build/tessivar" "$anthology"
