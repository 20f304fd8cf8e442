#!/usr/bin/env bash
# The strength levels are ordered where it is cheapest to see: under the
# match runner, each engine's UCI adapter at its lowest level (UCI_Elo below
# the range is held to it) meets the same adapter at full strength in two
# opening pairs at 3 s + 0.03 s, every move judged by chess.js.  The lowest
# level must score at most one point of the four games, and every game must
# be clean.  Skipped (77) when node or the npm packages are missing.
#   bash tests/test_slow_levels.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
source "$(dirname "$0")/node_env.sh"
source "$src/tools/cores.sh"
jobs=$(cores) || exit 1
((jobs > 4)) && jobs=4
out="$build/test-levels"
rm -rf "$out"
fails=0
for e in korvelan braskovel; do
  [ -x "$build/$e-uci" ] || { echo "FAILED: $build/$e-uci is missing"; exit 1; }
  BUILD_DIR="$build" node "$src/match/run.js" \
    --engine "cmd=$build/$e-uci" name=lowest proto=uci option.UCI_LimitStrength=true option.UCI_Elo=0 option.Seed=3 \
    --engine "cmd=$build/$e-uci" name=full proto=uci option.UCI_LimitStrength=false \
    --each tc=3+0.03 --games 4 --concurrency "$jobs" --seed 5 \
    --openings file="$src/data/openings.epd" order=random --out "$out/$e" --quiet
  rc=$?
  [ $rc -eq 0 ] || { echo "FAIL: $e's games exit with $rc"; fails=$((fails + 1)); }
  # The lowest level's points, from the runner's game log as the
  # calibration reads it.
  points=$(node -e '
    const games = require(process.argv[1] + "/match/levels-fit.js").readGames([process.argv[2]]);
    const p = games.reduce((s, g) => s + (g.a === "lowest" ? g.score : 1 - g.score), 0);
    console.log(games.length === 4 ? p : "missing games");
  ' "$src" "$out/$e")
  echo "$e: the lowest level scores $points of 4 against full strength"
  node -e 'process.exit(Number(process.argv[1]) <= 1 ? 0 : 1)' "$points" ||
    { echo "FAIL: $e's lowest level does not lose clearly"; fails=$((fails + 1)); }
done
if [ $fails -eq 0 ]; then
  rm -rf "$out"
  echo "PASS"
  exit 0
fi
echo "FAILED: $fails of the checks (games in $out)"
exit 1
