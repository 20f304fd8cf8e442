#!/usr/bin/env bash
# Builds the programs a user plays with, build/korvelan and build/braskovel
# (or those named as arguments), in BUILD_DIR (default build).  The one place
# the user-facing scripts build the engines.  They are the profile-guided
# build (PGO=ON): a training run of the bench, then the programs built with
# its profile; "cmake --install" of this directory installs them.
#
#   tools/build-engines.sh [target ...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
source "$root/tools/cores.sh"
jobs=$(cores)
[ $# -eq 0 ] && set -- korvelan braskovel
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DPGO=ON >/dev/null
cmake --build "$build" -j "$jobs" --target "$@" >/dev/null
