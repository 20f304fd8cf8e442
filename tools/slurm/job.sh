#!/usr/bin/env bash
# The body of the jobs that tools/slurm/match-array.sh submits.  Slurm runs
# a copy of this file from its spool folder, so the repository's folder
# comes as an argument.
#
#   job.sh shard ROOT SHARDS OUT [RUNNER OPTIONS...]  # task K of the array
#   job.sh merge ROOT SHARDS OUT                      # after every shard
#
# A shard plays its share into OUT/shard-K, K being the array index; the
# merge joins OUT/shard-1 .. OUT/shard-SHARDS into OUT, and decides an SPRT
# on the pairs of all shards.  A shard succeeds when it played its share to
# the end (with --shard a shard's SPRT never stops it), also with the
# runner's status 1, which says that games were lost by a fault (a crash, a
# time loss): the merge counts those rather than being cancelled.  A shard
# stopped early (a signal) fails, so that no merge joins a part of a run.
set -euo pipefail
what=$1 root=$2 shards=$3 out=$4
shift 4

# Whether the run in folder $1 played every game of its share.  A shard
# never stops on its SPRT (the merge decides on the pairs of all shards),
# so any stop before the end is a failure.
played_out() {
  node -e '
    const s = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"));
    const done = !s.stopped && s.played + s.skipped.length === s.scheduled;
    process.exit(done ? 0 : 1);
  ' "$1/summary.json" 2>/dev/null
}

case "$what" in
  shard)
    k=$SLURM_ARRAY_TASK_ID
    status=0
    bash "$root/tools/match.sh" "$@" --quiet --shard "$k/$shards" --out "$out/shard-$k" || status=$?
    [ $status -le 1 ] || exit $status
    if ! played_out "$out/shard-$k"; then
      echo "shard $k stopped before the end of its share" >&2
      exit 1
    fi
    [ $status -eq 0 ] || echo "shard $k: games lost by a fault are counted in its summary"
    ;;
  merge)
    dirs=()
    for ((k = 1; k <= shards; k++)); do dirs+=("$out/shard-$k"); done
    exec bash "$root/tools/match.sh" merge "${dirs[@]}" --out "$out"
    ;;
  *)
    echo "job.sh: unknown job '$what'" >&2
    exit 2
    ;;
esac
