#!/usr/bin/env bash
# F5 in a real window on a private virtual display: a 1024 x 768 window goes
# full screen at the display's size, and F5 again gives a 1280 x 720 window.
# The pictures the script takes show each size. Exit 77 (skipped) when no
# virtual display or GL window can be had.
# Usage: window_full_screen_key.sh GAME WORK
set -uo pipefail
game=$1 work=$2
rm -rf "$work" && mkdir -p "$work/data"
command -v Xvfb > /dev/null || { echo "Xvfb is not installed"; exit 77; }

xvfb=
cleanup() { [ -n "$xvfb" ] && kill "$xvfb" 2> /dev/null && wait "$xvfb" 2> /dev/null; }
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1600x900x24 -nolisten tcp 3> "$work/display" 2> /dev/null &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb opened no display"; exit 77; }

cat > "$work/f5.script" << SCRIPT
# args: --scene MainMenu --size 1024x768
wait frames 5
key F5
wait frames 10
screenshot $work/full.png
key F5
wait frames 10
screenshot $work/windowed.png
SCRIPT

DISPLAY=":$(cat "$work/display")" SDL_AUDIODRIVER=dummy \
  timeout 120 "$game" --script "$work/f5.script" --data-dir "$work/data" 2> "$work/stderr"
status=$?
if [ $status -ne 0 ]; then
  grep -q "no window could be opened" "$work/stderr" && { cat "$work/stderr"; exit 77; }
  echo "the game failed ($status)"; cat "$work/stderr"; exit 1
fi

# A PNG's width and height are the two big-endian words at bytes 16 to 23.
size() { od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }'; }
full=$(size "$work/full.png") windowed=$(size "$work/windowed.png")
[ "$full" = 1600x900 ] || { echo "full screen is $full, not the display's 1600x900"; exit 1; }
[ "$windowed" = 1280x720 ] || { echo "the window after F5 again is $windowed, not 1280x720"; exit 1; }
echo "full screen at $full, then a $windowed window"
