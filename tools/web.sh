#!/usr/bin/env bash
# Installs what playing needs, builds both engines and starts the web
# server: a game against korvelan, braskovel or a Debian engine in the
# browser.  The tests' tools (tools/test-all.sh) are not needed for this.
#
#   tools/web.sh [--port N] [--host ADDRESS] [--max-games N] [--grace SECONDS] [--allow-origin URL]...
#                [--games-dir DIR] [--games-per-client N] [--max-connections N] [--connections-per-client N]
#
# The server listens on 127.0.0.1 (a free port unless --port names one),
# prints the address to open, and stops with Ctrl-C.
set -euo pipefail
cd "$(dirname "$0")/.."
USAGE='usage: tools/web.sh [--port N] [--host ADDRESS] [--max-games N] [--grace SECONDS] [--allow-origin URL]... [--games-dir DIR] [--games-per-client N] [--max-connections N] [--connections-per-client N]'

# One line and status 2 for a bad option or a port in use, before anything
# is installed.
bad() {
  echo "tools/web.sh: $1" >&2
  exit 2
}
HINT='tools/web.sh --help lists the options'

check_options() {
  local host=127.0.0.1 port=0
  while [ $# -gt 0 ]; do
    case $1 in
      -h|--help) echo "$USAGE"; exit 0 ;;
      --port|--host|--max-games|--grace|--allow-origin|--games-dir) ;;
      --games-per-client|--max-connections|--connections-per-client) ;;
      *) bad "unknown option $1 ($HINT)" ;;
    esac
    [ $# -ge 2 ] || bad "missing value after $1 ($HINT)"
    case $1 in
      --port) [[ $2 =~ ^[0-9]{1,5}$ ]] && [ "$2" -le 65535 ] || bad "bad --port $2: a number from 0 to 65535" ;;
      --max-games|--games-per-client|--max-connections|--connections-per-client)
        [[ $2 =~ ^[1-9][0-9]{0,5}$ ]] || bad "bad $1 $2: a number from 1" ;;
      --grace) [[ $2 =~ ^[0-9]+(\.[0-9]+)?$ ]] || bad "bad --grace $2: seconds" ;;
    esac
    [ "$1" = --host ] && host=$2
    [ "$1" = --port ] && port=$2
    shift 2
  done
  # A port that takes a connection is in use (the server checks again).
  if [ "$port" -ne 0 ] && (exec 3<>"/dev/tcp/$host/$port") 2>/dev/null; then
    bad "port $port on $host is in use"
  fi
}
check_options "$@"

source tools/deps.sh
echo "web.sh: [1/3] Debian packages for playing (${PLAY_DEPS[*]})"
install_packages "${PLAY_DEPS[@]}"
echo "web.sh: [2/3] Node.js packages of the page and the server (npm ci, once)"
install_node_deps play
echo "web.sh: [3/3] building korvelan, braskovel and their adapter (profile-guided; the first build takes a minute or two)"
bash tools/build-engines.sh --progress
echo "web.sh: starting the web server"
exec node web/server.js "$@"
