#!/usr/bin/env bash
# Installs what the tests need, builds the engines and the tests (Release and
# an address/undefined-behaviour sanitizer build) and runs the whole suite:
# unit, protocol and whole-game tests, the sanitizer run, the bench
# signature of the profile-guided build the user scripts play with, then a
# short run of every fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/deps.sh
install_deps

jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DPGO=OFF
cmake --build build -j "$jobs"
(cd build && ctest --output-on-failure -j "$jobs")

cmake -S . -B build-san -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSANITIZE=ON
cmake --build build-san -j "$jobs"
(cd build-san && ctest --output-on-failure -j "$jobs" -LE slow)

BUILD_DIR="$PWD/build-pgo" bash tools/build-engines.sh bench
bash tests/test_bench_signature.sh build-pgo

bash tools/fuzz.sh "${FUZZ_SECONDS:-30}"
