#!/usr/bin/env bash
# Builds the libFuzzer targets with clang++ (address and undefined-behaviour
# sanitizers) and runs each for a short time in its own scratch directory.
# Usage: tools/fuzz.sh [seconds per target]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
root=$(pwd)
CXX=clang++ cmake -S . -B build-fuzz -DFUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=$(cd tests/fuzz && ls fuzz_*.cpp | sed 's/\.cpp$//')
cmake --build build-fuzz -j "$(nproc 2>/dev/null || echo 2)" --target $targets
for t in $targets; do
  work=$(mktemp -d)
  mkdir -p "$work/corpus"
  [ -d "tests/fuzz/corpus/$t" ] && cp "tests/fuzz/corpus/$t"/* "$work/corpus/" 2>/dev/null || true
  echo "== $t ($seconds s)"
  (cd "$work" && "$root/build-fuzz/$t" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 corpus \
    2>&1 | tail -n 3) || { echo "$t found a failure; the reproducer is in $work"; exit 1; }
  rm -rf "$work"
done
