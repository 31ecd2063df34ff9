#!/usr/bin/env bash
# The game's window under Xvfb (a display without a GPU, as a virtual machine or a remote
# desktop has): the process's CPU time over SECONDS of wall time, idle or in play (a drop
# every 0.6 s, clicked through the XTEST extension). Prints one JSON line.
# Usage: bench/window/cpu_under_xvfb.sh BRIMO [idle|play] [SECONDS] [DISPLAY_NUMBER]
set -euo pipefail
brimo=$1 mode=${2:-idle} seconds=${3:-60} number=${4:-99}
data=$(mktemp -d /tmp/brimo-xvfb-XXXXXX)
Xvfb ":$number" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$data"' EXIT
sleep 1
export DISPLAY=":$number" SDL_AUDIODRIVER=dummy
"$brimo" --data-dir "$data" --lang en --config-url http://127.0.0.1:1/c \
  --server-url http://127.0.0.1:1/a/ --event-url http://127.0.0.1:1/e \
  --error-url http://127.0.0.1:1/r --notifications journal >/dev/null 2>&1 &
game=$!
sleep 3  # started and settled; the measure begins here
ticks() { awk '{print $14 + $15}' "/proc/$game/stat"; }
start=$(ticks)
if [ "$mode" = play ]; then
  python3 - "$seconds" <<'PY'
import ctypes, sys, time
x11 = ctypes.CDLL("libX11.so.6"); xtst = ctypes.CDLL("libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
d = ctypes.c_void_p(x11.XOpenDisplay(None))
screen = x11.XDefaultScreen(d)
w, h = x11.XDisplayWidth(d, screen), x11.XDisplayHeight(d, screen)
# The window is centred: taps along its upper board, a different place each time.
xs = [-150, 90, -40, 160, 20, -110, 55]
end = time.time() + float(sys.argv[1]); i = 0
while time.time() < end:
    xtst.XTestFakeMotionEvent(d, screen, w // 2 + xs[i % len(xs)], h // 2 - 250, 0)
    xtst.XTestFakeButtonEvent(d, 1, 1, 0); xtst.XTestFakeButtonEvent(d, 1, 0, 0)
    x11.XFlush(d); i += 1; time.sleep(0.6)
PY
else
  sleep "$seconds"
fi
end=$(ticks)
kill -TERM "$game"; wait "$game" 2>/dev/null || true
hz=$(getconf CLK_TCK)
python3 -c "import sys; t=($end-$start)/$hz; print('{\"mode\":\"%s\",\"seconds\":%s,\"cpu_seconds\":%.2f,\"core_share\":%.3f}' % ('$mode', $seconds, t, t/$seconds))"
