#!/usr/bin/env bash
# Installs, builds and plays Brimo Merge. With a display it opens a window; without one it
# plays a short scripted game headless and prints where the screenshot of its end went.
# Extra arguments go to the game (see: build/default/desktop/brimo --help).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh default

data="${XDG_DATA_HOME:-$HOME/.local/share}/brimo"
mkdir -p "$data"

# The local development server answers the game's configuration and reward requests.
server=build/default/devserver/brimo-devserver
if [ -x "$server" ] && ! (exec 3<>/dev/tcp/127.0.0.1/8730) 2>/dev/null; then
  "$server" --port 8730 --db "$data/devserver.db" --config-dir assets/Configs/GameConfig \
    >>"$data/devserver.log" 2>&1 &
  server_pid=$!
  trap 'kill $server_pid 2>/dev/null || true' EXIT
  sleep 0.3
fi

game=build/default/desktop/brimo
if [ -n "${DISPLAY:-}" ]; then
  "$game" "$@"
else
  shot="$data/screenshot.png"
  "$game" --headless --script scripts/demo-play.json --screenshot "$shot" "$@"
  echo "Screenshot: $shot"
fi
