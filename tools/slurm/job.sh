#!/usr/bin/env bash
# The body of the jobs that tools/slurm/match-array.sh submits.  Slurm runs
# a copy of this file from its spool folder, so the repository's folder
# comes as an argument.
#
#   job.sh shard ROOT SHARDS OUT [RUNNER OPTIONS...]  # task K of the array
#   job.sh merge ROOT SHARDS OUT                      # after every shard
#
# A shard plays its share into OUT/shard-K, K being the array index; the
# merge joins OUT/shard-1 .. OUT/shard-SHARDS into OUT.
set -euo pipefail
what=$1 root=$2 shards=$3 out=$4
shift 4
case "$what" in
  shard)
    k=$SLURM_ARRAY_TASK_ID
    exec bash "$root/tools/match.sh" "$@" --quiet --shard "$k/$shards" --out "$out/shard-$k"
    ;;
  merge)
    dirs=()
    for ((k = 1; k <= shards; k++)); do dirs+=("$out/shard-$k"); done
    exec bash "$root/tools/match.sh" merge "${dirs[@]}" --out "$out"
    ;;
esac
echo "job.sh: unknown job '$what'" >&2
exit 2
