#!/usr/bin/env bash
# Installs what the tests need, tries tools/web.sh on a fresh Debian 12 root
# and runs the JavaScript tests there under its Node.js 18
# (tools/fresh-machine.sh), builds the engines and the tests (Release and
# an address/undefined-behaviour sanitizer build) and runs the whole suite:
# unit, protocol and whole-game tests, the sanitizer run, the bench
# signature of the profile-guided build the user scripts play with, then a
# short run of every fuzz target.  Builds and tests keep as many cores busy
# as tools/cores.sh allows (CI_CORES caps them).  Prints the time of each
# phase at the end, also when one fails.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/deps.sh
source tools/cores.sh
jobs=$(cores)

# Each phase runs through "phase NAME COMMAND...", which times it.
run_start=$SECONDS
phase_name=""
phase_start=0
phase_times=""
minutes() { printf '%d:%02d' $(($1 / 60)) $(($1 % 60)); }
phase() {
  phase_name=$1 phase_start=$SECONDS
  shift
  echo "== $phase_name"
  "$@"
  phase_times+=$(printf '%-18s %7s' "$phase_name" "$(minutes $((SECONDS - phase_start)))")$'\n'
  phase_name=""
}
print_times() {
  [ -n "$phase_name" ] &&
    phase_times+=$(printf '%-18s %7s  FAILED' "$phase_name" "$(minutes $((SECONDS - phase_start)))")$'\n'
  printf '== time of each phase (%s cores)\n%s%-18s %7s\n' "$jobs" "$phase_times" total \
    "$(minutes $((SECONDS - run_start)))"
}
trap print_times EXIT

build() { # DIR CMAKE_OPTIONS...
  local dir=$1
  shift
  cmake -S . -B "$dir" "$@"
  cmake --build "$dir" -j "$jobs"
}
tests() { # DIR CTEST_OPTIONS...
  (cd "$1" && shift && ctest --output-on-failure -j "$jobs" "$@")
}
# A command whose status 77 means skipped (it has said why), not failed.
skippable() {
  local rc=0
  "$@" || rc=$?
  [ $rc -eq 77 ] && phase_name+=" (skipped)" && return 0
  return $rc
}

phase packages install_deps
# The README's first command on a fresh Debian 12 root, and the JavaScript
# tests there under Debian's Node.js 18.
phase fresh-machine skippable bash tools/fresh-machine.sh --js-tests
phase build build build -DCMAKE_BUILD_TYPE=Release -DPGO=OFF -DBUILD_TESTING=ON
phase tests tests build
phase sanitizer-build build build-san -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSANITIZE=ON -DBUILD_TESTING=ON
phase sanitizer-tests tests build-san -LE "^(slow|no-build)$"
phase pgo-build env BUILD_DIR="$PWD/build-pgo" bash tools/build-engines.sh bench
phase pgo-bench bash tests/test_bench_signature.sh build-pgo
phase fuzz bash tools/fuzz.sh "${FUZZ_SECONDS:-30}"
