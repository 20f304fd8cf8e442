# Debian packages the build, the tests and the matches need; sourced by the
# top-level scripts.  Installs only what is missing, and only as root.
# Playing in the browser needs only the compiler, CMake, make and Node.js
# (PLAY_DEPS); the tests and the matches need the rest as well (DEPS).
PLAY_DEPS=(cmake g++ make)
# The web server and the match runner are Node.js programs; Debian's node and
# npm only where the machine has no node of its own (a second nodejs package
# would clash).
command -v node >/dev/null 2>&1 || PLAY_DEPS+=(nodejs npm)
# fairymax and phalanx are opponents for whole-game tests, xboard (run
# headless under xvfb-run, which needs xauth) is the real front end.
DEPS=("${PLAY_DEPS[@]}" libgtest-dev fairymax phalanx xboard xvfb xauth)
# polyglot drives the adapter's UCI forms under xboard in the adapter's games.
DEPS+=(polyglot)
# clang++ with its libFuzzer runtime builds the fuzz targets.
DEPS+=(clang libclang-rt-14-dev)
# The browser tests of the match report and of the web page run Debian's
# Chromium.
DEPS+=(chromium)
# stockfish is the UCI peer of the match runner's games.
DEPS+=(stockfish)
# The Slurm test runs a single-node cluster of Debian's Slurm on this
# machine, its daemons authenticated by munge.
DEPS+=(slurm-wlm munge)

DEPS_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Installs the Debian packages named that are missing.
install_packages() {
  local missing=()
  for p in "$@"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages: ${missing[*]} (install them, e.g. sudo apt-get install ${missing[*]})" >&2
    return 1
  fi
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
}

# Everything: the build, the tests and the matches.
install_deps() {
  install_packages "${DEPS[@]}" && install_node_deps
}

# What playing in the browser needs.
install_play_deps() {
  install_packages "${PLAY_DEPS[@]}" && install_node_deps
}

# The npm packages of the JavaScript workspace (match/, report/, web/, book/
# and the browser tests' chromium/), pinned by the one package-lock.json at
# the top, installed by one npm ci into node_modules there when it is
# missing or older than the lock file.
install_node_deps() {
  local installed="$DEPS_ROOT/node_modules/.package-lock.json"
  [ -f "$installed" ] && [ ! "$DEPS_ROOT/package-lock.json" -nt "$installed" ] && return 0
  (cd "$DEPS_ROOT" && npm ci --no-audit --no-fund --loglevel=error)
}

# Debian installs its chess engines and xboard in /usr/games.
case ":$PATH:" in *:/usr/games:*) ;; *) export PATH="$PATH:/usr/games" ;; esac
