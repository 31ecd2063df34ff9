#!/usr/bin/env bash
# Installs, builds and plays Brimo Merge against the local development server. With a display
# it opens a window; without one it plays a short scripted game headless and prints where the
# screenshot of its end went. Extra arguments go to the game (see: build/default/desktop/brimo
# --help). The script exits with the game's code; SIGINT, SIGTERM or SIGHUP to it stops the
# game, and a development server it started stops when the game ends. The server keeps its
# database (devserver.db) and log (devserver.log) in the game's data directory. The committed
# build configuration and configuration documents point the game at 127.0.0.1:8730.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh default

data="${XDG_DATA_HOME:-$HOME/.local/share}/brimo"
args=("$@")
for ((i = 0; i + 1 < ${#args[@]}; i++)); do
  if [ "${args[i]}" = "--data-dir" ]; then data="${args[i + 1]}"; fi
done
mkdir -p "$data"
port=8730

server_pid=""
game_pid=""
stop_server() {
  if [ -z "$server_pid" ]; then return; fi
  kill "$server_pid" 2>/dev/null || true
  # It closes its database on SIGTERM; one that hangs is not waited for long.
  for _ in $(seq 50); do
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$server_pid" 2>/dev/null || true
  wait "$server_pid" 2>/dev/null || true
  server_pid=""
}
pass_on() {
  if [ -n "$game_pid" ]; then kill "-$1" "$game_pid" 2>/dev/null || true; fi
}
trap stop_server EXIT
trap 'pass_on TERM' TERM
trap 'pass_on INT' INT
trap 'pass_on HUP' HUP

listening() { (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; }

# The development server answers the game's configuration, reward, event and error requests.
# One that is already running is left alone.
server=build/default/devserver/brimo-devserver
if [ -x "$server" ] && ! listening; then
  "$server" --port "$port" --db "$data/devserver.db" --config-dir assets/Configs/GameConfig \
    >>"$data/devserver.log" 2>&1 &
  server_pid=$!
  for _ in $(seq 100); do
    if listening || ! kill -0 "$server_pid" 2>/dev/null; then break; fi
    sleep 0.05
  done
  if ! listening; then
    echo "The development server did not start (see $data/devserver.log); playing offline." >&2
    stop_server
  fi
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

game=(build/default/desktop/brimo)
code=0
if [ -n "${DISPLAY:-}" ]; then
  play "${game[@]}" "$@" || code=$?
else
  shot="$data/screenshot.png"
  play "${game[@]}" --headless --script scripts/demo-play.json --screenshot "$shot" "$@" ||
    code=$?
  if [ "$code" -eq 0 ]; then echo "Screenshot: $shot"; fi
fi
exit "$code"
