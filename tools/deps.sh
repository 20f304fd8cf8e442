# Debian packages the build, the tests and the matches need; sourced by the
# top-level scripts.  Installs only what is missing, and only as root.
# Playing in the browser needs only the compiler, CMake, make and Node.js
# (PLAY_DEPS); the tests and the matches need the rest as well (DEPS).
PLAY_DEPS=(cmake g++ make)
# The web server and the match runner are Node.js programs; Debian's nodejs
# only where the machine has no node of its own (a second nodejs package
# would clash).  Not Debian's npm, which brings some 360 packages (125 MiB):
# a machine without npm gets one pinned npm release (fetch_npm below).
command -v node >/dev/null 2>&1 || PLAY_DEPS+=(nodejs)
# fairymax and phalanx are opponents for whole-game tests, xboard (run
# headless under xvfb-run, which needs xauth) is the real front end.
DEPS=("${PLAY_DEPS[@]}" libgtest-dev fairymax phalanx xboard xvfb xauth)
# polyglot drives the adapter's UCI forms under xboard in the adapter's games.
DEPS+=(polyglot)
# clang++ with its libFuzzer runtime builds the fuzz targets.
DEPS+=(clang libclang-rt-14-dev)
# The browser tests of the match report and of the web page run Debian's
# Chromium.  Their layout checks measure the page with FreeSerif for the
# chess pieces, as on a machine with Chromium's usual fonts; without it the
# pieces fall back to DejaVu Sans, whose other line height changes the sizes.
BROWSER_DEPS=(chromium fonts-freefont-ttf)
DEPS+=("${BROWSER_DEPS[@]}")
# stockfish is the UCI peer of the match runner's games.
DEPS+=(stockfish)
# The Slurm test runs a single-node cluster of Debian's Slurm on this
# machine, its daemons authenticated by munge.
DEPS+=(slurm-wlm munge)
# tools/fresh-machine.sh makes a fresh Debian 12 root with debootstrap.
DEPS+=(debootstrap)

DEPS_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# The package managers' whole output goes here, not to the terminal; a step
# that fails names it.
DEPS_LOG="${BUILD_DIR:-$DEPS_ROOT/build}/install.log"

# Runs one install step (a command) with its output in DEPS_LOG; on failure
# says which step failed and where its output is.
logged() { # WHAT COMMAND...
  local what=$1 rc=0
  shift
  mkdir -p "$(dirname "$DEPS_LOG")"
  echo "== $what: $*" >>"$DEPS_LOG"
  "$@" >>"$DEPS_LOG" 2>&1 </dev/null || rc=$?
  if [ $rc -ne 0 ]; then
    echo "$what failed (status $rc); its output is in $DEPS_LOG" >&2
    return $rc
  fi
}

# Installs the Debian packages named that are missing, without the packages
# they merely recommend.  Like the interactive apt, it drops the .debs it
# fetched once they are installed (apt's cache of other packages stays).
install_packages() {
  local missing=()
  for p in "$@"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages: ${missing[*]} (install them, e.g. sudo apt-get install --no-install-recommends ${missing[*]})" >&2
    return 1
  fi
  echo "  installing ${missing[*]} (apt-get's output: $DEPS_LOG)"
  logged "apt-get update" apt-get update &&
    logged "apt-get install" env DEBIAN_FRONTEND=noninteractive \
      apt-get install -y --no-install-recommends -o APT::Keep-Downloaded-Packages=false "${missing[@]}"
}

# Everything: the build, the tests and the matches.
install_deps() {
  install_packages "${DEPS[@]}" && install_node_deps
}

# Fails with one plain line unless node is at least the version that the
# workspace's package.json names in its "engines" field.
check_node() {
  local have want
  have=$(node -p 'process.versions.node') || return 1
  want=$(node -p "require('$DEPS_ROOT/package.json').engines.node.replace(/^>=\\s*/, '')") || return 1
  if [ "${have%%.*}" -lt "${want%%.*}" ]; then
    echo "Node.js $have is too old: this workspace needs Node.js $want or newer ($(command -v node))" >&2
    return 1
  fi
}

# A machine whose Node.js came without npm (Debian's nodejs) installs the
# workspace with one pinned npm release, which tools/fetch-npm.js fetches
# into PINNED_NPM and checks against its pinned sha512; its download cache
# stays there too.  A machine's own npm is used wherever there is one.
PINNED_NPM="$DEPS_ROOT/build/npm"
have_npm() { command -v npm >/dev/null 2>&1 || [ -f "$PINNED_NPM/bin/npm-cli.js" ]; }
fetch_npm() {
  command -v npm >/dev/null 2>&1 || node "$DEPS_ROOT/tools/fetch-npm.js" "$PINNED_NPM"
}
# Runs npm with the arguments: the machine's own, or else the pinned one.
run_npm() {
  if command -v npm >/dev/null 2>&1; then
    npm "$@"
  else
    npm_config_cache="$PINNED_NPM/cache" node "$PINNED_NPM/bin/npm-cli.js" "$@"
  fi
}

# The npm packages of the JavaScript workspace (match/, report/, web/, book/
# and the browser tests' chromium/), pinned by the one package-lock.json at
# the top, installed by npm ci into node_modules there when they are
# missing or older than the lock file.  "play" installs only what the web
# server and its page use (the web room and the rooms it needs, without the
# browser tests' driver); everything else installs the whole workspace.
install_node_deps() {
  local what=${1:-all} hidden="$DEPS_ROOT/node_modules/.package-lock.json" args=()
  check_node || return 1
  if [ -f "$hidden" ] && [ ! "$DEPS_ROOT/package-lock.json" -nt "$hidden" ]; then
    [ "$what" = play ] && return 0
    grep -q '"node_modules/@korvelan/chromium"' "$hidden" && return 0
  fi
  [ "$what" = play ] && args=(--omit=dev --workspace=web)
  fetch_npm || return 1
  (cd "$DEPS_ROOT" && logged "npm ci" run_npm ci --no-audit --no-fund "${args[@]}")
}

# Debian installs its chess engines and xboard in /usr/games.
case ":$PATH:" in *:/usr/games:*) ;; *) export PATH="$PATH:/usr/games" ;; esac
