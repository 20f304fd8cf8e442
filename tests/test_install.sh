#!/usr/bin/env bash
# Installs into a temporary prefix and starts each installed engine the way
# xboard would, through its engine-list entry, with a fresh home directory.
set -euo pipefail
build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cmake --install "$build" --prefix "$tmp/prefix" >/dev/null

for engine in korvelan braskovel; do
  entry="$tmp/prefix/share/games/plugins/xboard/$engine.eng"
  [ "$(sed -n 1p "$entry")" = "plugin spec 0.0" ] || { echo "bad entry $entry"; exit 1; }
  # PyChess lists only entries whose third line names the game, as Debian's
  # engine packages write it.
  [ "$(sed -n 3p "$entry")" = "chess" ] || { echo "$entry: third line is not chess"; exit 1; }
  command=$(sed -n 2p "$entry")
  [ -x "$command" ] || { echo "entry command $command not executable"; exit 1; }
  out=$(printf 'new\nquit\n' | HOME="$tmp/home" XDG_DATA_HOME= "$command")
  expected=$'feature usermove=1\nfeature reuse=0'
  [ "$out" = "$expected" ] || { echo "$engine printed: $out"; exit 1; }
  dir="$tmp/home/.local/share/$engine"
  for f in plansza1.txt k2.txt zapiswinbord.txt zapisparti.txt; do
    [ -f "$dir/$f" ] || { echo "$engine: $dir/$f missing"; exit 1; }
  done
  [ "$(cat "$dir/zapiswinbord.txt")" = $'new\nquit' ] || { echo "$engine: log holds $(cat "$dir/zapiswinbord.txt")"; exit 1; }
done
# The adapter's forms: each with an entry in its protocol's plugin directory
# and a start script that answers its protocol's handshake from its own
# per-user directory, after its start-up line, and passes its arguments on
# (--log).
for name in korvelan-xb braskovel-xb korvelan-uci braskovel-uci; do
  script="$tmp/prefix/games/$name"
  protocol=xboard
  [[ "$name" == *-uci ]] && protocol=uci
  entry="$tmp/prefix/share/games/plugins/$protocol/$name.eng"
  [ "$(sed -n 2p "$entry")" = "$script" ] || { echo "$entry does not name $script"; exit 1; }
  log="$tmp/$name.log"
  if [[ "$name" == *-xb ]]; then
    out=$(printf 'xboard\nprotover 2\nquit\n' | HOME="$tmp/home" XDG_DATA_HOME= "$script" --log "$log")
    [[ "$(tail -n 1 <<<"$out")" == "feature "*" done=1" ]] || { echo "$name printed: $out"; exit 1; }
  else
    out=$(printf 'uci\nquit\n' | HOME="$tmp/home" XDG_DATA_HOME= "$script" --log "$log")
    [ "$(tail -n 1 <<<"$out")" = uciok ] || { echo "$name printed: $out"; exit 1; }
  fi
  [ "$(head -n 1 <<<"$out")" = "${name%-*} by the korvelan-braskovel developers" ] || { echo "$name printed: $out"; exit 1; }
  grep -q 'gui> *quit' "$log" || { echo "$name: --log $log was not passed on"; exit 1; }
  [ -f "$tmp/home/.local/share/$name/k2.txt" ] || { echo "$name: no data files in its directory"; exit 1; }
done
echo "install ok"
