#!/usr/bin/env bash
# Builds the programs a user plays with, build/korvelan, build/braskovel and
# the adapter with its four names (or those named as arguments), in
# BUILD_DIR (default build).  The one place
# the user-facing scripts build the engines.  They are the profile-guided
# build (PGO=ON): a training run of the bench, then the programs built with
# its profile; "cmake --install" of this directory installs them.
#
#   tools/build-engines.sh [--progress] [target ...]
#
# --progress names each stage of the build and counts the files compiled
# (on one line on a terminal) instead of building in silence.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
source "$root/tools/cores.sh"
jobs=$(cores)
progress=0
if [ "${1:-}" = --progress ]; then progress=1; shift; fi
# The adapter's -xb forms play the web page's strength levels.
[ $# -eq 0 ] && set -- korvelan braskovel adapter

# Reads the build's output and tells its stages: the copy instrumented for
# profiling, its training run on the bench, the engines built with the
# profile.
show_progress() {
  local line next stage='' seen='|' files=0
  while IFS= read -r line; do
    next=''
    case $line in
      *"configure step for 'pgo_instrumented'"*) next='configuring a copy instrumented for profiling' ;;
      *"build step for 'pgo_instrumented'"*) next='compiling the instrumented copy' ;;
      *'Training run of the instrumented bench'*) next='training run of the instrumented bench' ;;
      *'Built target pgo_profile'*) next='compiling the engines with the profile' ;;
      *'Building CXX object'*) files=$((files + 1)) ;;
    esac
    if [ -n "$next" ] && [[ $seen != *"|$next|"* ]]; then
      seen+="$next|"
      if [ -t 1 ]; then [ -n "$stage" ] && echo; else echo "  $next ($files files compiled so far)"; fi
      stage=$next
    fi
    if [ -t 1 ] && [ -n "$stage" ]; then printf '\r  %s (%d files compiled)' "$stage" "$files"; fi
  done
  if [ -t 1 ] && [ -n "$stage" ]; then echo; fi
  return 0
}

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DPGO=ON >/dev/null
if [ $progress -eq 1 ]; then
  cmake --build "$build" -j "$jobs" --target "$@" | show_progress
else
  cmake --build "$build" -j "$jobs" --target "$@" >/dev/null
fi
