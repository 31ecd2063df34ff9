#!/usr/bin/env bash
# Installs, builds and plays Brimo Merge. With a display it opens a window; without one it
# plays a short scripted game headless and prints where the screenshot of its end went.
# Extra arguments go to the game (see: build/default/desktop/brimo --help). The script exits
# with the game's code; SIGINT or SIGTERM to it stops the game, and the development server
# it started stops when it ends.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh default

data="${XDG_DATA_HOME:-$HOME/.local/share}/brimo"
mkdir -p "$data"

server_pid=""
game_pid=""
stop_server() {
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
}
pass_on() {
  if [ -n "$game_pid" ]; then kill "-$1" "$game_pid" 2>/dev/null || true; fi
}
trap stop_server EXIT
trap 'pass_on TERM' TERM
trap 'pass_on INT' INT

# The local development server answers the game's configuration requests. One that is
# already running is left alone.
server=build/default/devserver/brimo-devserver
if [ -x "$server" ] && ! (exec 3<>/dev/tcp/127.0.0.1/8730) 2>/dev/null; then
  "$server" --port 8730 --db "$data/devserver.db" --config-dir assets/Configs/GameConfig \
    >>"$data/devserver.log" 2>&1 &
  server_pid=$!
  sleep 0.3
fi

# The game runs in the background: bash runs a trap only once the foreground command is
# done, so a game in the foreground would never hear of the signal. A trap interrupts
# "wait"; waiting again until the game is gone collects its own exit code.
play() {
  "$@" &
  game_pid=$!
  local code=0
  wait "$game_pid" || code=$?
  while kill -0 "$game_pid" 2>/dev/null; do
    code=0
    wait "$game_pid" || code=$?
  done
  game_pid=""
  return "$code"
}

game=build/default/desktop/brimo
code=0
if [ -n "${DISPLAY:-}" ]; then
  play "$game" "$@" || code=$?
else
  shot="$data/screenshot.png"
  play "$game" --headless --script scripts/demo-play.json --screenshot "$shot" "$@" || code=$?
  if [ "$code" -eq 0 ]; then echo "Screenshot: $shot"; fi
fi
exit "$code"
