# Sourced by the script tests of the JavaScript rooms with their arguments
# BUILD_DIR and SOURCE_DIR: sets build and src, and skips the test (status
# 77) when node or the workspace's npm packages are missing, or node is
# older than 18.
build="$(cd "${1:-build}" && pwd)"
src="$(cd "${2:-$(dirname "${BASH_SOURCE[0]}")/..}" && pwd)"
# The browser tests' driver is in node_modules only when the whole
# workspace is (tools/web.sh installs less).
if ! command -v node >/dev/null || ! grep -qs '"node_modules/@korvelan/chromium"' "$src/node_modules/.package-lock.json"; then
  echo "SKIPPED: node or the workspace's npm packages are missing (source tools/deps.sh; install_node_deps)"
  exit 77
fi
if ! node -e 'process.exit(Number(process.versions.node.split(".")[0]) >= 18 ? 0 : 1)'; then
  echo "SKIPPED: Node.js $(node --version) is older than 18, the oldest the workspace supports"
  exit 77
fi

# Defines run_npm, npm for the rooms' own test scripts: the machine's, or
# the pinned one that install_node_deps fetched where Node.js came without
# npm; skips the test (77) when there is neither.
need_npm() {
  source "$src/tools/deps.sh"
  if ! have_npm; then
    echo "SKIPPED: no npm to run the rooms' test scripts (source tools/deps.sh; install_node_deps)"
    exit 77
  fi
}

# Skips the test (77) when there is no Chromium; exports CHROMIUM, the
# program the browser tests start.
need_chromium() {
  CHROMIUM="${CHROMIUM:-$(command -v chromium || echo /usr/bin/chromium)}"
  if [ ! -x "$CHROMIUM" ]; then
    echo "SKIPPED: no Chromium at $CHROMIUM (apt-get install chromium)"
    exit 77
  fi
  export CHROMIUM
}
