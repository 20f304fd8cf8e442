#!/usr/bin/env bash
# Submits a match run to Slurm as a job array of SHARDS tasks, each playing
# its share of the run (the runner's --shard K/SHARDS) into OUT/shard-K, and
# a merge job that starts once every shard has succeeded and joins them into
# OUT/games.pgn, OUT/summary.json and OUT/report.html.
#
#   tools/slurm/match-array.sh [--cpus-per-task C] SHARDS OUT [RUNNER OPTIONS...]
#
# The runner options are those of tools/match.sh, the same for every shard.
# Each task gets C cores (default 1) and plays C games at once unless the
# options give --concurrency.  Without --seed a seed is drawn here, so that
# every shard splits the same run.  Other sbatch settings come from its
# environment (SBATCH_PARTITION, SBATCH_ACCOUNT, SBATCH_TIMELIMIT, ...).
# Prints ARRAY_JOB=ID, MERGE_JOB=ID and SEED=N (the run's seed, for
# rerunning a shard); the jobs' logs go to OUT/slurm/.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
source "$root/tools/deps.sh"

usage() {
  [ $# -eq 0 ] || echo "match-array: $*" >&2
  sed -n '7p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

cpus=1
if [ "${1:-}" = --cpus-per-task ]; then
  cpus=${2:-}
  shift 2 || usage "--cpus-per-task needs a number"
fi
[ $# -ge 2 ] || usage
shards=$1 out=$2
shift 2
[[ "$cpus" =~ ^[1-9][0-9]*$ ]] || usage "--cpus-per-task must be a positive whole number, not '$cpus'"
[[ "$shards" =~ ^[1-9][0-9]*$ ]] || usage "SHARDS must be a positive whole number, not '$shards'"

seed='' concurrent=no previous=''
for arg in "$@"; do
  case "$arg" in
    --shard | --shard=* | --out | --out=* | --resume | --resume=*)
      usage "$arg is set for each shard by this script" ;;
    --seed=*) seed=${arg#--seed=} ;;
    --concurrency | --concurrency=*) concurrent=yes ;;
  esac
  [ "$previous" = --seed ] && seed=$arg
  previous=$arg
done
if [ -z "$seed" ]; then
  seed=$((RANDOM * 32768 + RANDOM))
  set -- --seed "$seed" "$@"
fi
[ $concurrent = yes ] || set -- --concurrency "$cpus" "$@"

command -v sbatch >/dev/null || { echo "match-array: sbatch not found (is this a Slurm login node?)" >&2; exit 2; }
# The compute nodes may have no network and run the shards at the same
# time: the npm packages and the engines are put in place once, here.
install_node_deps
build="${BUILD_DIR:-$root/build}"
if [ ! -x "$build/korvelan" ] || [ ! -x "$build/braskovel" ]; then
  BUILD_DIR="$build" bash "$root/tools/build-engines.sh"
fi
export BUILD_DIR="$build"

mkdir -p "$out/slurm"
out="$(cd "$out" && pwd)"
array=$(sbatch --parsable --job-name=match-shard --array="1-$shards" \
  --ntasks=1 --cpus-per-task="$cpus" --output="$out/slurm/shard-%a.log" \
  "$root/tools/slurm/job.sh" shard "$root" "$shards" "$out" "$@")
array=${array%%;*}
merge=$(sbatch --parsable --job-name=match-merge --dependency="afterok:$array" \
  --kill-on-invalid-dep=yes --ntasks=1 --cpus-per-task=1 --output="$out/slurm/merge.log" \
  "$root/tools/slurm/job.sh" merge "$root" "$shards" "$out")
merge=${merge%%;*}
echo "ARRAY_JOB=$array"
echo "MERGE_JOB=$merge"
echo "SEED=$seed"
