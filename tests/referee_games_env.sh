# Sourced by the whole-game script tests with their arguments BUILD_DIR and
# SOURCE_DIR: sets build, src and ref (the match runner's directory), puts
# /usr/games on the PATH, gives them cores (tools/cores.sh) and
# both_engines_answer, and skips the test (status 77) when node, the
# workspace's npm packages or fairymax are missing.
source "$(dirname "${BASH_SOURCE[0]}")/node_env.sh"
case ":$PATH:" in *:/usr/games:*) ;; *) PATH="$PATH:/usr/games" ;; esac
source "$src/tools/cores.sh"
ref="$src/match"
if ! command -v fairymax >/dev/null; then
  echo "SKIPPED: fairymax is not installed (source tools/deps.sh; install_deps)"
  exit 77
fi

# Whether engine $1 of the build, its input held open as a front end does,
# answers the first move of a game with a move (within a minute); it is then
# told to quit.
answers_a_move() {
  local dir line answered=1 to from pid
  dir=$(mktemp -d)
  cp "$src/data/plansza1.txt" "$dir/"
  mkfifo "$dir/in" "$dir/out"
  (cd "$dir" && exec timeout 60 "$build/$1" <in >out 2>/dev/null) &
  pid=$!
  exec {to}>"$dir/in" {from}<"$dir/out"
  # Subshells write, so that an engine already gone cannot end the test with
  # SIGPIPE.
  (printf 'xboard\nprotover 2\nnew\nusermove e2e4\n' >&"$to") 2>/dev/null
  while IFS= read -r line <&"$from"; do
    case $line in "move "*) answered=0 && break ;; esac
  done
  (printf 'quit\n' >&"$to") 2>/dev/null
  exec {to}>&- {from}<&-
  wait "$pid"
  rm -rf "$dir"
  return $answered
}

# Ends the test as failed unless both engines are built and answer a move.
both_engines_answer() {
  local e
  for e in korvelan braskovel; do
    if [ ! -x "$build/$e" ] || ! answers_a_move "$e"; then
      echo "FAILED: $e did not answer the first move of a game"
      exit 1
    fi
  done
}
