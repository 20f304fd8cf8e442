# Sourced by the whole-game script tests with their arguments BUILD_DIR and
# SOURCE_DIR: sets build, src and ref (the referee's directory), puts
# /usr/games on the PATH, and skips the test (status 77) when node, the
# workspace's npm packages or fairymax are missing.
source "$(dirname "${BASH_SOURCE[0]}")/node_env.sh"
case ":$PATH:" in *:/usr/games:*) ;; *) PATH="$PATH:/usr/games" ;; esac
ref="$src/match"
if ! command -v fairymax >/dev/null; then
  echo "SKIPPED: fairymax is not installed (source tools/deps.sh; install_deps)"
  exit 77
fi
