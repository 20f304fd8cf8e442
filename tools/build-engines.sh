#!/usr/bin/env bash
# Builds the programs a user plays with, build/korvelan and build/braskovel
# (or those named as arguments), in BUILD_DIR (default build).  The one place
# the user-facing scripts build the engines.
#
#   tools/build-engines.sh [target ...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
[ $# -eq 0 ] && set -- korvelan braskovel
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target "$@" >/dev/null
