#!/usr/bin/env bash
# The job-array script on a real single-node Slurm cluster on this machine
# (tools/slurm/local-cluster.sh: munged, slurmctld, slurmd): a run of four
# shards and its merge job, with a stand-in runner that records what each
# job was given and when it ran.  Checks that every shard gets its own index
# and the same drawn seed, that the merge starts only after the last shard
# has ended and joins them all, and that a failing shard cancels the merge
# instead of leaving it waiting.  Needs root and Debian's slurm-wlm and
# munge (skipped, status 77, without them); the daemons are stopped at the
# end whatever happens.
#   bash tests/test_slow_slurm.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
source "$(dirname "$0")/node_env.sh" "$@"
if [ "$(id -u)" -ne 0 ]; then
  echo "SKIPPED: the Slurm daemons of the test cluster run as root"
  exit 77
fi
for c in munged mungekey slurmctld slurmd sbatch squeue scontrol; do
  if ! command -v "$c" >/dev/null; then
    echo "SKIPPED: $c is not installed (apt-get install slurm-wlm munge)"
    exit 77
  fi
done

tmp=$(mktemp -d)
# munged wants every folder above its socket open to all.
chmod 755 "$tmp"
cluster="$tmp/cluster"
cleanup() {
  bash "$src/tools/slurm/local-cluster.sh" stop "$cluster" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
if conf=$(bash "$src/tools/slurm/local-cluster.sh" start "$cluster"); then
  export "${conf?}"
else
  echo "FAILED: the cluster did not start"
  tail -n 20 "$cluster"/log/*.log
  exit 1
fi

failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

# A copy of the Slurm scripts beside a stand-in runner: a shard writes its
# options, start and end into its folder (and fails when its shard is
# FAIL_SHARD), the merge writes the folders it joined and its start.
stub="$tmp/root"
mkdir -p "$stub/tools/slurm"
cp "$src"/tools/slurm/*.sh "$stub/tools/slurm/"
echo 'install_node_deps() { :; }' >"$stub/tools/deps.sh"
cat >"$stub/tools/match.sh" <<'EOF'
now() { date +%s.%N; }
if [ "$1" = merge ]; then
  shift
  echo "start $(now)" >"${*: -1}/merged"
  for d in "${@:1:$#-2}"; do cat "$d/shard" >>"${*: -1}/merged" || exit 1; done
  exit 0
fi
args="$*" start=$(now)
while [ $# -gt 0 ]; do
  case "$1" in --shard) shard=$2 ;; --out) out=$2 ;; esac
  shift
done
[ "$shard" = "${FAIL_SHARD:-}" ] && exit 3
sleep 1
mkdir -p "$out"
echo "$shard $start $(now) $args" >"$out/shard"
EOF
# Submits a run of four shards of two cores each into folder $1 and waits
# for its merge job to leave the queue (two minutes at most); sets
# ARRAY_JOB and MERGE_JOB.
run() {
  local out=$1 ids i
  ids=$(BUILD_DIR="$build" bash "$stub/tools/slurm/match-array.sh" \
    --cpus-per-task 2 4 "$out" korvelan braskovel --games 8) || return 1
  eval "$ids"
  for ((i = 0; i < 240; i++)); do
    [ -z "$(squeue -h -j "$MERGE_JOB" 2>/dev/null)" ] && return 0
    sleep 0.5
  done
  return 1
}
job_state() { scontrol show job "$1" | grep -o 'JobState=[A-Z]*' | cut -d= -f2 | sort -u | tr '\n' ' '; }

echo "== four shards and their merge"
if ! run "$tmp/run"; then
  fail "the run was not submitted, or its merge did not end"
elif [ "$(job_state "$MERGE_JOB")" != "COMPLETED " ]; then
  fail "merge job $MERGE_JOB is $(job_state "$MERGE_JOB")"
  cat "$tmp/run/slurm/merge.log"
else
  merged="$tmp/run/merged"
  cat "$merged"
  shards=$(awk 'NR > 1 { print $1 }' "$merged" | tr '\n' ' ')
  [ "$shards" = "1/4 2/4 3/4 4/4 " ] || fail "the merge joined the shards $shards"
  seeds=$(grep -o -- '--seed [0-9]*' "$merged" | sort -u | wc -l)
  [ "$seeds" = 1 ] || fail "the shards were given $seeds different seeds"
  [ "$(grep -c -- '--concurrency 2 ' "$merged")" = 4 ] || fail "a shard did not play two games at once"
  awk 'NR == 1 { start = $2 } NR > 1 && $3 > start { bad = 1 } END { exit bad }' "$merged" ||
    fail "the merge started before the last shard ended"
fi

echo "== a failing shard cancels the merge"
if ! FAIL_SHARD=3/4 run "$tmp/failing"; then
  fail "the run with a failing shard was not submitted, or its merge stayed in the queue"
else
  [ "$(job_state "$ARRAY_JOB")" = "COMPLETED FAILED " ] || fail "the array job is $(job_state "$ARRAY_JOB")"
  [ "$(job_state "$MERGE_JOB")" = "CANCELLED " ] || fail "the merge job is $(job_state "$MERGE_JOB")"
  [ ! -e "$tmp/failing/merged" ] || fail "the merge ran although a shard failed"
fi

if [ $failures -ne 0 ]; then
  echo "FAILED: $failures checks"
  exit 1
fi
echo "PASSED: the job array and its merge job on a single-node cluster"
