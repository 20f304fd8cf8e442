#!/usr/bin/env bash
# The job-array script on a real single-node Slurm cluster on this machine
# (tools/slurm/local-cluster.sh: munged, slurmctld, slurmd): a small match
# of korvelan against braskovel split into four shards, merged by the
# dependent merge job, equals the same run in one process.  The engines
# think on the clock, so their moves vary from run to run; what the seed
# fixes is compared: the count of games and, game by game, its number,
# pair, round, the players and their colours, the opening (its index in
# the suite and the PGN's FEN) and the time control.  The run is submitted
# without --seed, so the shards agree only when the script's drawn seed
# reaches each of them.  Games lost by a fault (stand-in engines that
# crash) are merged and counted; a run whose shards fail has its merge
# cancelled.
# Needs root and Debian's slurm-wlm and munge (skipped, status 77, without
# them); the daemons are stopped at the end whatever happens.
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
# slurmd tracks its jobs' processes in cgroups; many containers show none.
if ! mountpoint -q /sys/fs/cgroup; then
  echo "SKIPPED: no cgroup file system mounted on /sys/fs/cgroup (slurmd needs it)"
  exit 77
fi
for e in korvelan braskovel; do
  [ -x "$build/$e" ] || { echo "FAILED: no $build/$e"; exit 1; }
done

# In /tmp, not TMPDIR: munged wants every folder above its socket open to
# all, which the build directory's need not be.
tmp=$(mktemp -d /tmp/slurm-test.XXXXXX)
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
export BUILD_DIR="$build"

failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

# Ten games (five pairs, so one shard plays two) from the shipped suite in
# the seed's order, short games at a fast clock.
match=(--engine name=korvelan --engine name=braskovel --each tc=1+0.02 --games 10
  --max-plies 24 --openings file="$src/data/openings.epd" order=random)

# Submits four shards of a run (the runner options after $1) into folder
# $1 and waits for its merge job to leave the queue (three minutes at
# most); sets ARRAY_JOB and MERGE_JOB.
submit() {
  local out=$1 ids i
  shift
  ids=$(bash "$src/tools/slurm/match-array.sh" 4 "$out" "$@") || return 1
  eval "$ids"
  for ((i = 0; i < 360; i++)); do
    [ -z "$(squeue -h -j "$MERGE_JOB" 2>/dev/null)" ] && return 0
    sleep 0.5
  done
  return 1
}
job_state() { scontrol show job "$1" | grep -o 'JobState=[A-Z]*' | cut -d= -f2 | sort -u | tr '\n' ' '; }

echo "== four shards and their merge"
if ! submit "$tmp/sharded" "${match[@]}"; then
  fail "the run was not submitted, or its merge did not end"
elif [ "$(job_state "$MERGE_JOB")" != "COMPLETED " ]; then
  fail "merge job $MERGE_JOB is $(job_state "$MERGE_JOB")"
  tail -n 5 "$tmp"/sharded/slurm/*.log
else
  seed=$(node -p "require('$tmp/sharded/summary.json').settings.seed")
  echo "== the same run in one process (seed $seed)"
  # Status 1 says that games were lost by a fault, such as a time loss on
  # a loaded machine: the same games all the same.
  bash "$src/tools/match.sh" "${match[@]}" --seed "$seed" --concurrency 2 --quiet \
    --out "$tmp/whole" >/dev/null
  [ $? -le 1 ] || fail "the run in one process failed"
  (cd "$src" && node - "$tmp/sharded" "$tmp/whole") <<'JS' || fail "the merged run differs from the run in one process"
const fs = require('fs');
const { readPgn } = require('@korvelan/match/pgn');
// What the seed fixes of each game, by game number, from the game log and
// the PGN.
function games(dir) {
  const log = fs.readFileSync(`${dir}/games.jsonl`, 'utf8').trim().split('\n').map((l) => JSON.parse(l));
  const pgn = new Map(readPgn(fs.readFileSync(`${dir}/games.pgn`, 'latin1')).map((g) => [Number(g.tags.Round), g.tags]));
  return log.map((g) => {
    const tags = pgn.get(g.id) || {};
    return [g.id, g.pair, g.round, g.whiteName, g.blackName, g.opening,
      tags.White, tags.Black, tags.FEN, tags.TimeControl];
  }).sort((a, b) => a[0] - b[0]).map((g) => JSON.stringify(g));
}
const [merged, whole] = process.argv.slice(2).map(games);
const bad = merged.findIndex((g, i) => g !== whole[i]);
if (merged.length !== 10 || whole.length !== 10) {
  console.error(`${merged.length} games merged, ${whole.length} in one process, not 10`);
  process.exitCode = 1;
} else if (bad >= 0) {
  console.error(`merged: ${merged[bad]}\none process: ${whole[bad]}`);
  process.exitCode = 1;
}
JS
  [ -s "$tmp/sharded/report.html" ] || fail "the merge wrote no report"
fi

echo "== games lost by a fault do not fail their shard"
fake="node $src/match/test/fake-engine.js"
if ! submit "$tmp/faults" --engine "cmd=$fake --fault=crash@3" name=F --engine "cmd=$fake" name=G \
  --each tc=5+0.1 --games 8 --max-plies 20; then
  fail "the run with crashes was not submitted, or its merge did not end"
elif [ "$(job_state "$MERGE_JOB")" != "COMPLETED " ]; then
  fail "with crashes, merge job $MERGE_JOB is $(job_state "$MERGE_JOB")"
else
  counts=$(node -p "const s = require('$tmp/faults/summary.json'); s.played + ' ' + s.failures")
  [ "$counts" = "8 4" ] || fail "the merged run with crashes has games and failures '$counts', not '8 4'"
fi

echo "== shards that fail cancel the merge"
if ! submit "$tmp/failing" "${match[@]}" --openings file="$tmp/no-such.epd"; then
  fail "the failing run was not submitted, or its merge stayed in the queue"
else
  [ "$(job_state "$ARRAY_JOB")" = "FAILED " ] || fail "the array job is $(job_state "$ARRAY_JOB")"
  [ "$(job_state "$MERGE_JOB")" = "CANCELLED " ] || fail "the merge job is $(job_state "$MERGE_JOB")"
  [ ! -e "$tmp/failing/summary.json" ] || fail "a merge was written although the shards failed"
fi

if [ $failures -ne 0 ]; then
  echo "FAILED: $failures checks"
  exit 1
fi
echo "PASSED: four shards on a single-node Slurm cluster, merged, equal the run in one process"
