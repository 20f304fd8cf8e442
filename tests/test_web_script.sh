#!/usr/bin/env bash
# tools/web.sh before it installs anything: --help names the script, a bad
# option and a port in use each give one line and status 2.
#   bash tests/test_web_script.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
src="$(cd "${2:-$(dirname "$0")/..}" && pwd)"
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }

# Runs web.sh with the arguments; expects status and output (stdout and
# stderr together) to match.
expect() {
  local want_rc=$1 want=$2
  shift 2
  local out rc
  out=$(bash "$src/tools/web.sh" "$@" 2>&1 </dev/null)
  rc=$?
  [ "$rc" -eq "$want_rc" ] || fail "web.sh $*: status $rc, not $want_rc"
  [[ $out =~ ^$want$ ]] || fail "web.sh $*: printed '$out'"
}

expect 0 'usage: tools/web.sh \[--port N\].*' --help
expect 2 'tools/web.sh: unknown option --colour \(tools/web.sh --help lists the options\)' --colour white
expect 2 'tools/web.sh: missing value after --port \(.*\)' --port
expect 2 'tools/web.sh: bad --port 70000: a number from 0 to 65535' --port 70000
expect 2 'tools/web.sh: bad --max-games 0: a number from 1' --max-games 0
expect 2 'tools/web.sh: bad --games-per-client two: a number from 1' --games-per-client two
expect 2 'tools/web.sh: missing value after --games-dir \(.*\)' --games-dir

# A port in use: a listener started by node, which prints its port.
ports="$(mktemp)"
node -e "const s = require('net').createServer().listen(0, '127.0.0.1', () => console.log(s.address().port))" > "$ports" &
listener=$!
for _ in $(seq 100); do [ -s "$ports" ] && break; sleep 0.1; done
port=$(cat "$ports")
expect 2 "tools/web.sh: port $port on 127.0.0.1 is in use" --port "$port"
kill "$listener"
rm -f "$ports"

if [ $fails -eq 0 ]; then echo "web.sh tests passed"; exit 0; fi
exit 1
