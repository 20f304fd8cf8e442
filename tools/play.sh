#!/usr/bin/env bash
# Installs what a match needs, builds both engines and plays a match under
# the match runner, printing each result and the statistics; the report's
# path is the last line.
#
#   tools/play.sh [ENGINE1 [ENGINE2 [games [time control]]]]
#
# Defaults: korvelan against braskovel, 2 games (colours alternate), 40
# moves in 60 seconds.  An engine is korvelan, braskovel or a Debian engine
# such as fairymax or phalanx.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/deps.sh
install_deps
bash tools/build-engines.sh
exec bash tools/match.sh "${1:-korvelan}" "${2:-braskovel}" "${3:-2}" "${4:-40/60}"
