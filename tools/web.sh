#!/usr/bin/env bash
# Installs what is missing, builds both engines and starts the web server:
# a game against korvelan, braskovel or a Debian engine in the browser.
#
#   tools/web.sh [--port N] [--host ADDRESS] [--max-games N]
#
# The server listens on 127.0.0.1 (a free port unless --port names one),
# prints the address to open, and stops with Ctrl-C.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/deps.sh
install_deps
bash tools/build-engines.sh
exec node web/server.js "$@"
