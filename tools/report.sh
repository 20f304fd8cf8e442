#!/usr/bin/env bash
# Makes the HTML report of a match from its PGN (the referee's or xboard's)
# and the traffic logs in LOGDIR (default: the PGN's folder), and prints the
# report's path.
#
#   tools/report.sh PGN [LOGDIR] [--out FILE]   (default: report.html beside PGN)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/tools/deps.sh"
if [ $# -lt 1 ]; then
  sed -n '2,6p' "$0" | sed 's/^# \{0,1\}//'
  exit 2
fi
install_node_deps
exec node "$root/report/report.js" "$@"
