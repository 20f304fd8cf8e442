#!/usr/bin/env bash
# Tries the README's commands as a new user would, on a fresh Debian 12:
# a minbase bookworm root made by debootstrap from the host's apt mirror,
# with only git and ca-certificates added (and the host's own CA
# certificates, for a proxy that re-signs TLS), and a clone of this
# checkout's commit in /root.  There it runs `bash tools/web.sh` up to the
# address it prints, fetches the page, plays one move through the page's
# WebSocket and stops the server with SIGINT, as Ctrl-C would.
#
#   tools/fresh-machine.sh [--js-tests] [--full] [--keep]
#
# --js-tests  then runs the JavaScript tests there, under Debian's Node.js 18
# --full      then runs .ci/run there (the whole suite)
# --keep      leaves the root in place (its path is printed) instead of removing it
#
# Prints the time and the MiB installed of each step.  The bare root is
# made once and kept in FRESH_CACHE (default
# /var/cache/korvelan-braskovel/fresh-machine, outside the checkout); every
# run starts from a new copy of it.  Needs root (debootstrap, chroot,
# mounts); where it cannot make the root it says why in one line and exits
# 77 (skipped).  Mounts are undone and the root's processes ended on every
# exit.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
cache="${FRESH_CACHE:-/var/cache/korvelan-braskovel/fresh-machine}"
web_limit="${FRESH_WEB_LIMIT:-360}"  # seconds web.sh may take to print the address
USAGE='usage: tools/fresh-machine.sh [--js-tests] [--full] [--keep]'

js_tests=0 full=0 keep=0
for arg in "$@"; do
  case $arg in
    --js-tests) js_tests=1 ;;
    --full) full=1 ;;
    --keep) keep=1 ;;
    -h|--help) echo "$USAGE"; exit 0 ;;
    *) echo "$USAGE" >&2; exit 2 ;;
  esac
done

say() { echo "fresh-machine: $*"; }
skip() {
  say "SKIPPED: $*"
  exit 77
}

# The mirror of the host's apt sources for SUITE (bookworm or
# bookworm-security): the first URI of a deb source of that suite, in the
# one-line or the deb822 form.
host_mirror() { # SUITE
  local files=() f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && files+=("$f")
  done
  [ ${#files[@]} -gt 0 ] || return 0
  awk -v suite="$1" '
    function stanza_end() {
      if (types ~ /(^| )deb( |$)/ && (" " suites " ") ~ (" " suite " ") && uri != "" && !found) { print uri; found = 1 }
      types = suites = uri = ""
    }
    FNR == 1 { stanza_end() }
    /^[ \t]*#/ { next }
    /^deb[ \t]/ {
      line = $0; sub(/\[[^]]*\]/, "", line); split(line, w, /[ \t]+/)
      if (w[3] == suite && !found) { print w[2]; found = 1 }
      next
    }
    /^[ \t]*$/ { stanza_end(); next }
    /^Types:/ { types = $0; sub(/^Types:[ \t]*/, "", types) }
    /^Suites:/ { suites = $0; sub(/^Suites:[ \t]*/, "", suites) }
    /^URIs:/ { uri = $2 }
    END { stanza_end() }' "${files[@]}"
}

[ -z "${FRESH_MACHINE_ROOT:-}" ] || skip "already inside the fresh root of a check"
[ "$(id -u)" -eq 0 ] || skip "needs root (debootstrap, chroot and mounts)"
command -v debootstrap >/dev/null || skip "debootstrap is not installed (apt-get install debootstrap)"
mirror="${FRESH_MIRROR:-$(host_mirror bookworm)}"
[ -n "$mirror" ] || skip "the host's apt sources name no bookworm mirror (set FRESH_MIRROR)"
security="$(host_mirror bookworm-security)"
case "$cache/" in "$repo"/*) echo "fresh-machine: FRESH_CACHE must lie outside the checkout" >&2; exit 2 ;; esac
mkdir -p "$cache"
base="$cache/bookworm-minbase"
root="$cache/root-$$"
logs="$cache/logs-$$"
mkdir -p "$logs"

# ------------------------------------------------------------ mounts
mounted=()
mount_root() { # ROOT
  local r=$1
  mount -t proc proc "$r/proc" || return 1
  mounted+=("$r/proc")
  mount --rbind /sys "$r/sys" || return 1
  mounted+=("$r/sys")
  mount --make-rslave "$r/sys" || return 1
  mkdir -p "$r/dev/pts" "$r/dev/shm"
  mount -t devpts -o newinstance,ptmxmode=0666,mode=0620 devpts "$r/dev/pts" || return 1
  mounted+=("$r/dev/pts")
  mount -t tmpfs -o mode=1777 shm "$r/dev/shm" || return 1
  mounted+=("$r/dev/shm")
}
# The processes whose root directory is R (those started inside it).
processes_in() { # R
  local pid
  for pid in $(ls /proc | grep -E '^[0-9]+$'); do
    if [ "$(readlink "/proc/$pid/root" 2>/dev/null)" = "$1" ]; then echo "$pid"; fi
  done
  return 0
}
# Ends every process whose root is R, then undoes the mounts, last first.
unmount_all() {
  local i m pids
  for m in "$base.tmp" "$root"; do
    pids=$(processes_in "$m")
    [ -z "$pids" ] || kill -KILL $pids 2>/dev/null || true
  done
  sleep 0.2
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount -R "${mounted[i]}" 2>/dev/null || umount -R -l "${mounted[i]}" 2>/dev/null || true
  done
  mounted=()
  return 0
}
# Removes a root only once nothing is mounted below it, and never crosses
# into another file system (a cgroup folder left mounted would go).
remove_root() { # R
  [ -d "$1" ] || return 0
  if grep -q " $1/" /proc/self/mounts; then
    say "not removing $1: something is still mounted below it"
    return 0
  fi
  rm -rf --one-file-system "$1"
}
finish() {
  local rc=$?
  unmount_all
  if [ $keep -eq 1 ] && [ -d "$root" ]; then
    say "the root is kept at $root"
  else
    remove_root "$root"
  fi
  remove_root "$base.tmp"
  if [ $rc -eq 0 ] || [ $rc -eq 77 ]; then rm -rf "$logs"; else say "FAILED (status $rc); logs in $logs"; fi
  exit $rc
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# A command inside ROOT runs with a clean environment, as a fresh login
# would have it; the host's CA bundle setting passes through (the bundle is
# at the same path inside), and so does CI_CORES.
root_env=(HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 TERM=dumb
          FRESH_MACHINE_ROOT=1)
[ -z "${NODE_EXTRA_CA_CERTS:-}" ] || root_env+=("NODE_EXTRA_CA_CERTS=$NODE_EXTRA_CA_CERTS")
[ -z "${CI_CORES:-}" ] || root_env+=("CI_CORES=$CI_CORES")
in_root() { # ROOT COMMAND...
  local r=$1
  shift
  chroot "$r" /usr/bin/env -i "${root_env[@]}" "$@"
}

# ------------------------------------------------------------ figures
# MiB of the root on its own file system, as the disk counts them (blocks,
# so many small files weigh more than their bytes).  "downloaded" is what
# apt and npm keep of their downloads: apt's .debs (/var/cache/apt/archives),
# its package lists and the binary caches made of them, and npm's download
# cache (~/.npm, or build/npm/cache for the pinned npm that tools/deps.sh
# fetches where Node.js came without npm).  "installed" is the rest: the
# packages' files, dpkg's records, node_modules, the build and the pinned
# npm.  "packages" is the Debian packages' own count (their Installed-Size,
# as apt reports it).  A machine that keeps apt's .debs (Debian's default)
# holds both.
checkout=/root/korvelan-braskovel
mib() { { du -sxm "$@" 2>/dev/null || true; } | awk '{ s += $1 } END { print s + 0 }'; }
apt_debs() { mib "$1/var/cache/apt/archives"; }
apt_lists() { mib "$1/var/lib/apt/lists" "$1/var/cache/apt/pkgcache.bin" "$1/var/cache/apt/srcpkgcache.bin"; }
npm_cache() { mib "$1/root/.npm" "$1$checkout/build/npm/cache"; }
caches() { echo $(($(apt_debs "$1") + $(apt_lists "$1") + $(npm_cache "$1"))); }
installed() { echo $(($(mib "$1") - $(caches "$1"))); }
packages() {
  { [ -x "$1/usr/bin/dpkg-query" ] && chroot "$1" dpkg-query -W -f '${Installed-Size}\n' 2>/dev/null || true; } |
    awk '{ s += $1 } END { printf "%d", s / 1024 }'
}
step_start=0 step_size=0 step_caches=0 step_packages=0
begin() { # ROOT
  step_start=$SECONDS step_size=$(installed "$1") step_caches=$(caches "$1") step_packages=$(packages "$1")
}
report() { # ROOT WHAT
  say "$(printf '%-40s %5d s %+6d MiB installed (%+5d MiB of packages) %+5d MiB downloaded' "$2" \
    $((SECONDS - step_start)) $(($(installed "$1") - step_size)) $(($(packages "$1") - step_packages)) \
    $(($(caches "$1") - step_caches)))"
}

# ------------------------------------------------------------ the bare root
# debootstrap's minbase with git and ca-certificates, made once.
make_base() {
  local t="$base.tmp"
  remove_root "$t"
  begin /var/empty
  say "making the bare root from $mirror (once; kept in $base)"
  debootstrap --variant=minbase bookworm "$t" "$mirror" >"$logs/debootstrap.log" 2>&1 ||
    skip "debootstrap cannot make the root: $(tail -n 1 "$logs/debootstrap.log")"
  {
    echo "deb $mirror bookworm main"
    echo "deb $mirror bookworm-updates main"
    [ -z "$security" ] || echo "deb $security bookworm-security main"
  } >"$t/etc/apt/sources.list"
  cp /etc/resolv.conf "$t/etc/resolv.conf"
  # The host's own certificate authorities, such as a proxy's that re-signs TLS.
  if compgen -G '/usr/local/share/ca-certificates/*.crt' >/dev/null; then
    mkdir -p "$t/usr/local/share/ca-certificates"
    cp /usr/local/share/ca-certificates/*.crt "$t/usr/local/share/ca-certificates/"
  fi
  report "$t" "debootstrap minbase bookworm"
  begin "$t"
  mount_root "$t" || skip "cannot mount proc, sys and dev in the root"
  if ! in_root "$t" bash -c 'apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y \
      --no-install-recommends git ca-certificates && apt-get clean' >"$logs/base-packages.log" 2>&1; then
    echo "fresh-machine: installing git and ca-certificates failed; see $logs/base-packages.log" >&2
    exit 1
  fi
  report "$t" "git, ca-certificates"
  unmount_all
  rm -rf "$t/var/lib/apt/lists/"*
  touch "$t/.fresh-machine-base"
  mv "$t" "$base"
}
exec 9>"$cache/lock"
flock 9
[ -f "$base/.fresh-machine-base" ] || make_base
begin "$base"
cp -a "$base" "$root"
flock -u 9
mount_root "$root" || skip "cannot mount proc, sys and dev in the root"
report "$root" "a new copy of the bare root ($(mib "$root") MiB)"

# ------------------------------------------------------------ the clone
begin "$root"
commit=$(git -C "$repo" rev-parse HEAD)
git clone -q --no-hardlinks --no-checkout "$repo" "$root$checkout"
git -C "$root$checkout" fetch -q "$repo" HEAD
git -C "$root$checkout" checkout -q --detach FETCH_HEAD
[ -z "$(git -C "$repo" status --porcelain --untracked-files=no)" ] ||
  say "note: the checkout has uncommitted changes; the root has commit $commit only"
report "$root" "clone of $(git -C "$repo" rev-parse --short HEAD)"

# ------------------------------------------------------------ web.sh
# Started in a session of its own, so that SIGINT reaches the server and the
# engines of its games as Ctrl-C would; its output goes to web.log.
begin "$root"
say "running bash tools/web.sh (at most $web_limit s to the address)"
setsid chroot "$root" /usr/bin/env -i "${root_env[@]}" bash -c "cd $checkout && exec bash tools/web.sh" \
  >"$logs/web.log" 2>&1 </dev/null &
web=$!
address=""
while [ $((SECONDS - step_start)) -lt "$web_limit" ]; do
  address=$(grep -o -m1 -E 'http://127\.0\.0\.1:[0-9]+/[^ ]*' "$logs/web.log" || true)
  [ -n "$address" ] && break
  kill -0 $web 2>/dev/null || break
  sleep 0.5
done
sed 's/^/  | /' "$logs/web.log"
if [ -z "$address" ]; then
  kill -INT -- -$web 2>/dev/null || true
  echo "fresh-machine: web.sh printed no address within $web_limit s" >&2
  exit 1
fi
report "$root" "web.sh to the address"
pinned_cache=$(mib "$root$checkout/build/npm/cache")
say "  installed, of which: node_modules $(mib "$root$checkout/node_modules") MiB," \
  "build $(($(mib "$root$checkout/build") - pinned_cache)) MiB" \
  "(the pinned npm $(($(mib "$root$checkout/build/npm") - pinned_cache)) MiB of it)"
say "  downloaded, of which: apt's .debs $(apt_debs "$root") MiB, apt's lists and their caches" \
  "$(apt_lists "$root") MiB, npm's cache $(npm_cache "$root") MiB;" \
  "installed with apt's .debs: $(($(installed "$root") - step_size + $(apt_debs "$root"))) MiB"

begin "$root"
in_root "$root" node "$checkout/tests/fresh_machine_move.js" "$address" | sed 's/^/  | /'
kill -INT -- -$web
stopped=1
for _ in $(seq 100); do kill -0 $web 2>/dev/null || { stopped=0; break; }; sleep 0.1; done
[ $stopped -eq 0 ] || { echo "fresh-machine: the server still runs 10 s after SIGINT" >&2; exit 1; }
wait $web || true
left=$(for pid in $(processes_in "$root"); do cat "/proc/$pid/comm" 2>/dev/null || true; done | tr '\n' ' ')
[ -z "$left" ] || { echo "fresh-machine: left running after SIGINT: $left" >&2; exit 1; }
report "$root" "the page, one move, SIGINT"

# ------------------------------------------------------------ the tests
if [ $js_tests -eq 1 ]; then
  begin "$root"
  say "the JavaScript tests under $(in_root "$root" node --version) (Debian's Node.js)"
  in_root "$root" bash -c "cd $checkout && source tools/deps.sh && source tools/cores.sh && install_packages \${BROWSER_DEPS[@]} &&
    install_node_deps && ctest --test-dir build --output-on-failure -j \$(cores) -L no-build &&
    ctest --test-dir build --output-on-failure -R '^test_web_browser\$'" \
    2>&1 | sed 's/^/  | /'
  report "$root" "the JavaScript tests under Node.js 18"
fi
if [ $full -eq 1 ]; then
  begin "$root"
  say "running .ci/run inside the root"
  in_root "$root" bash -c "cd $checkout && CI=true bash .ci/run" </dev/null 2>&1 | tee "$logs/ci.log" | sed 's/^/  | /'
  report "$root" ".ci/run"
fi
say "passed"
