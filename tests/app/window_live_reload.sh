#!/usr/bin/env bash
# The game in a window on a private virtual display, on a copy of the assets:
# the scene on show is saved broken (refused, the game goes on), then fixed
# (reloaded). Exit 77 (skipped) when no virtual display can be had.
# Usage: window_live_reload.sh GAME ASSETS WORK
set -uo pipefail
game=$1 assets=$2 work=$3
rm -rf "$work" && mkdir -p "$work/data"
cp -r "$assets" "$work/assets"
command -v Xvfb > /dev/null || { echo "Xvfb is not installed"; exit 77; }

pids=()
# The game first, then its display.
cleanup() { for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2> /dev/null; wait "${pids[i]}" 2> /dev/null; done; }
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3> "$work/display" 2> /dev/null &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb opened no display"; exit 77; }

log="$work/data/log.txt"
# Waits up to 60 s for a log line holding $1.
waitFor() {
  for _ in $(seq 600); do
    grep -qF -- "$1" "$log" 2> /dev/null && return 0
    if ! kill -0 "${pids[1]}" 2> /dev/null; then
      # No GL window on this display is a machine without one, not a fault.
      grep -q "no window could be opened" "$work/stderr" && { cat "$work/stderr"; exit 77; }
      echo "the game ended early"; cat "$work/stderr" "$log"; exit 1
    fi
    sleep 0.1
  done
  echo "no log line \"$1\" within 60 s"; cat "$log"; exit 1
}

DISPLAY=":$(cat "$work/display")" SDL_AUDIODRIVER=dummy IRONHAUL_ASSETS="$work/assets" \
  "$game" --scene MainMenu --data-dir "$work/data" --seconds 600 2> "$work/stderr" &
pids+=($!)
waitFor "live reload: watching MainMenu"

scene="$work/assets/scenes/MainMenu.json"
cp "$scene" "$work/good.json"
printf '{"objects": [' > "$scene"
waitFor "live reload of MainMenu refused, the running scene stays"
grep -qF "error: scenes/MainMenu.json: malformed JSON" "$log" || { echo "the loader's line is not in the log"; cat "$log"; exit 1; }
cp "$work/good.json" "$scene"
waitFor "live reload: MainMenu"
kill -0 "${pids[1]}" || { echo "the game did not keep running"; exit 1; }
echo "refused while broken, reloaded once fixed"
