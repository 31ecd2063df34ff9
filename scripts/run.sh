#!/usr/bin/env bash
# Installs, builds and plays Brimo Merge against the local development server. It builds the
# "play" preset: the game, the development server and the economy tool, no tests or
# benchmarks. With a display it opens a window; without one a seeded bot plays a minute
# headless, and the script prints its session line and where the screenshot of its end went.
# Extra arguments go to the game (see: build/play/desktop/brimo --help). The script exits with
# the game's code; SIGINT, SIGTERM or SIGHUP to it stops the game, and a development server it
# started stops when the game ends. The server keeps its database (devserver.db) and log
# (devserver.log) in the game's data directory. The committed build configuration and
# configuration documents point the game at 127.0.0.1:8730; when another program holds that
# port, the script says so and plays against a server of its own on a free port instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh play

data="${XDG_DATA_HOME:-$HOME/.local/share}/brimo"
args=("$@")
for ((i = 0; i + 1 < ${#args[@]}; i++)); do
  if [ "${args[i]}" = "--data-dir" ]; then data="${args[i + 1]}"; fi
done
mkdir -p "$data"
# The port the committed documents name; BRIMO_PORT plays on another one.
committed=8730
port="${BRIMO_PORT:-$committed}"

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

listening() { (exec 3<>"/dev/tcp/127.0.0.1/${1:-$port}") 2>/dev/null; }
# Whether what answers on the port is the development server: it names itself at /version.
ours() {
  curl -s --max-time 2 "http://127.0.0.1:$port/version" 2>/dev/null |
    grep -q '"name": *"brimo-devserver"'
}

# The development server answers the game's configuration, reward, event and error requests.
# One that is already running is left alone; anything else on the port is not talked to.
server=build/play/devserver/brimo-devserver
redirect=()
if listening && ! ours; then
  taken=$port
  for candidate in $(seq $((port + 1)) $((port + 69))); do
    if ! listening "$candidate"; then port=$candidate; break; fi
  done
  echo "Port $taken answers, but not as brimo-devserver (GET /version); the game plays" \
    "against a development server of its own on port $port instead." >&2
fi
# On any other port than the documents', the game is told where its server is.
if [ "$port" != "$committed" ]; then
  # The configuration document of the game's language: --lang, else the user's locale.
  case "${LANG:-}" in zh*) lang=cn ;; *) lang=en ;; esac
  for ((i = 0; i + 1 < ${#args[@]}; i++)); do
    if [ "${args[i]}" = "--lang" ]; then lang="${args[i + 1]}"; fi
  done
  base="http://127.0.0.1:$port"
  redirect=(--config-url "$base/config/$lang/GameConfig.json?v={0}&t={1}"
    --server-url "$base/api/" --event-url "$base/" --error-url "$base")
fi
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

game=(build/play/desktop/brimo "${redirect[@]}")
code=0
if [ -n "${DISPLAY:-}" ]; then
  play "${game[@]}" "$@" || code=$?
else
  # A seeded player's minute: it drops, opens the red packets it is given (through their
  # videos), taps bubbles, as a person would; its session line says what it earned.
  shot="$data/screenshot.png"
  play "${game[@]}" --headless --bot 42 --minutes 1 --screenshot "$shot" "$@" || code=$?
  if [ "$code" -eq 0 ]; then echo "Screenshot: $shot"; fi
fi
exit "$code"
