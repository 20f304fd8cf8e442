# Sourced by the whole-game script tests with their arguments BUILD_DIR and
# SOURCE_DIR: sets build, src and ref (the referee's directory), puts
# /usr/games on the PATH, and skips the test (status 77) when node, the
# referee's npm packages or fairymax are missing.
build="$(cd "${1:-build}" && pwd)"
src="$(cd "${2:-$(dirname "${BASH_SOURCE[0]}")/..}" && pwd)"
case ":$PATH:" in *:/usr/games:*) ;; *) PATH="$PATH:/usr/games" ;; esac
ref="$src/tools/referee"
if ! command -v node >/dev/null || [ ! -f "$ref/node_modules/chess.js/package.json" ]; then
  echo "SKIPPED: node or the referee's npm packages are missing (source tools/deps.sh; install_deps)"
  exit 77
fi
if ! command -v fairymax >/dev/null; then
  echo "SKIPPED: fairymax is not installed (source tools/deps.sh; install_deps)"
  exit 77
fi
