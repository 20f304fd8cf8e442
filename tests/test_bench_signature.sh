#!/usr/bin/env bash
# The bench's node totals are the search's fingerprint: any change to what
# either engine searches changes them.  A change of the search that is meant
# updates the figure here in the same commit, saying why.
#   test_bench_signature.sh BUILD_DIR [SOURCE_DIR]
set -euo pipefail
build=$1
KORVELAN_NODES=12392585
BRASKOVEL_FIXED_NODES=29478185

status=0
check() {
  local want=$1 got
  shift
  got=$("$build/bench" "$@" | awk '$1 == "total" { print $2 }')
  if [ "$got" = "$want" ]; then
    echo "bench${*:+ $*}: $got nodes"
  else
    echo "bench${*:+ $*}: ${got:-no total} nodes, expected $want" >&2
    status=1
  fi
}
check "$KORVELAN_NODES"
check "$BRASKOVEL_FIXED_NODES" braskovel fixed
exit $status
