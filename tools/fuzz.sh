#!/usr/bin/env bash
# Builds the libFuzzer targets with clang++ (address and undefined-behaviour
# sanitizers) and runs each for a while in its own scratch directory, one
# core each, as many at once as tools/cores.sh allows.  Prints one summary
# line per target and fails when a target finds a crash, leaving its
# reproducer and log behind.
# Usage: tools/fuzz.sh [seconds per target]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
root=$(pwd)
source tools/cores.sh
jobs=$(cores)
CXX=clang++ cmake -S . -B build-fuzz -DFUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=$(cd tests/fuzz && ls fuzz_*.cpp | sed 's/\.cpp$//')
cmake --build build-fuzz -j "$jobs" --target $targets >/dev/null

# The command loops read lines of at most 255 characters.  Inputs of up to
# 384 bytes hold one line longer than that, or two dozen commands, which
# reach every state of a game; longer ones mostly play more moves, each a
# search, and slowed the loops to a few hundred inputs a second.
loop_options=(-dict="$root/tests/fuzz/loop.dict" -max_len=384)

# The files the code under test writes go to a directory in memory, one for
# each target, removed after it whatever happened; a crash's reproducer goes
# to the target's scratch directory, kept when it fails.  Each target's
# summary line, or its failure report, waits in results/ to be printed in
# the targets' order.
scratch=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/results"

fuzz_one() {
  local t=$1 work options=() status=0 last runs took cov ft corp
  work=$(mktemp -d)
  mkdir -p "$work/corpus" "$scratch/$t"
  [ -d "tests/fuzz/corpus/$t" ] && cp "tests/fuzz/corpus/$t"/* "$work/corpus/" 2>/dev/null || true
  case $t in *_loop) options=("${loop_options[@]}") ;; esac
  (cd "$work" && FUZZ_SCRATCH="$scratch/$t" "$root/build-fuzz/$t" -max_total_time="$seconds" -timeout=30 \
    -rss_limit_mb=4096 -artifact_prefix="$work/" "${options[@]}" corpus >log 2>&1) || status=$?
  rm -rf "${scratch:?}/$t"
  # libFuzzer's last status line ("#runs DONE cov: .. ft: .. corp: n/size")
  # and its closing "Done N runs in S second(s)".
  last=$(grep -E '^#[0-9]+' "$work/log" | tail -n 1 || true)
  runs=$(sed -n 's/^Done \([0-9]*\) runs in \([0-9]*\) second.*/\1/p' "$work/log")
  took=$(sed -n 's/^Done \([0-9]*\) runs in \([0-9]*\) second.*/\2/p' "$work/log")
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  corp=$(sed -n 's/.* corp: \([0-9]*\).*/\1/p' <<<"$last")
  if [ "$status" -ne 0 ] || [ -z "$runs" ]; then
    {
      grep -v '^#' "$work/log" | tail -n 40
      echo "$t: FAILED after $(sed -n 's/^#\([0-9]*\).*/\1/p' <<<"$last") inputs; reproducer and log in $work"
    } >"$scratch/results/$t"
    return
  fi
  echo "$t: $runs inputs in $took s, $((runs / (took > 0 ? took : 1))) inputs/s, coverage ${cov:-?} edges ${ft:-?} features, corpus ${corp:-?}" \
    >"$scratch/results/$t"
  rm -rf "$work"
}

for t in $targets; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  fuzz_one "$t" &
done
wait
failed=0
for t in $targets; do
  cat "$scratch/results/$t"
  grep -q "^$t: FAILED" "$scratch/results/$t" && failed=1
done
exit $failed
