# Sourced by the script tests that run node but none of the workspace's npm
# packages, with their arguments BUILD_DIR and SOURCE_DIR: sets src, and
# skips the test (status 77) when node is missing.
src="$(cd "${2:-$(dirname "${BASH_SOURCE[0]}")/..}" && pwd)"
if ! command -v node >/dev/null; then
  echo "SKIPPED: node is not installed (source tools/deps.sh; install_deps)"
  exit 77
fi
