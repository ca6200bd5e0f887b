#!/bin/bash
# What only a real window shows, under Xvfb: a TRAXEL_SCALE that is no scale or makes the window
# larger than the screen is said on standard error and the window fits; the close button inside
# a prompt cancels it and quits; a held scroll button holds the real pointer in the strip column,
# not only the drawn one, and lets it go on release.
traxel="$1"
[ -x "$traxel" ] || { echo "traxel not built"; exit 77; }
source_dir="${TRAXEL_SOURCE_DIR:-$(dirname "$0")/../..}"
for tool in Xvfb xdotool cc; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

. "$(dirname "$0")/lib/window.sh"
. "$(dirname "$0")/lib/modules.sh"
fail() { echo "FAIL: $*"; [ -f "$work/err" ] && cat "$work/err"; exit 1; }

cc -std=c11 -O1 -o "$work/close_window" "$source_dir/tests/programs/close_window.c" -lX11 \
  2>"$work/cc.txt" || { echo "skipped: cannot build the close helper"; cat "$work/cc.txt"; exit 77; }

mkdir -p "$work/home" "$work/mods/sub"
write_module "$work/mods/octagon.mod" "octagon"
cd "$work/mods" || exit 1
export TRAXEL_HOME="$work/home"
unset TRAXEL_DRIVES TRAXEL_SCREENSHOT TRAXEL_INPUT TRAXEL_VIDEO

start_xvfb 211 240 800x600x24 || { echo "skipped: Xvfb does not start here"; exit 77; }

# start ARGS...: traxel in the background with its window found.
start() {
  "$traxel" "$@" < /dev/null > "$work/out" 2> "$work/err" &
  traxel_pid=$!
  wait_for_window || fail "no window appeared"
  sleep 1
}
# ended: traxel ended within five seconds; its exit code is in $rc.
ended() {
  for _ in $(seq 1 25); do
    kill -0 "$traxel_pid" 2>/dev/null || break
    sleep 0.2
  done
  kill -0 "$traxel_pid" 2>/dev/null && return 1
  wait "$traxel_pid"
  rc=$?
  traxel_pid=""
  return 0
}
size() { xdotool getwindowgeometry "$window" | awk '/Geometry/ {print $2}'; }

# --- TRAXEL_SCALE ---
for case in "abc:TRAXEL_SCALE=abc is not a whole number from 1 to 8" \
            "9:TRAXEL_SCALE=9 is not a whole number from 1 to 8" \
            "2:TRAXEL_SCALE=2 makes the window larger than the screen"; do
  value=${case%%:*}
  TRAXEL_SCALE="$value" start
  grep -q "${case#*:}" "$work/err" || fail "TRAXEL_SCALE=$value: no word of it on standard error"
  [ "$(grep -c TRAXEL_SCALE "$work/err")" = 1 ] || fail "TRAXEL_SCALE=$value: said more than once"
  [ "$(size)" = 640x480 ] || fail "TRAXEL_SCALE=$value: the window is $(size), not 640x480"
  xdotool key q
  ended || fail "the editor did not quit on q"
done
TRAXEL_SCALE=1 start
[ -s "$work/err" ] && fail "TRAXEL_SCALE=1 gave a message"
xdotool key q
ended || fail "the editor did not quit on q"

export TRAXEL_SCALE=1

# --- the close button in a prompt: Esc, then Quit ---
start
xdotool key p
sleep 0.5
xdotool type sub
sleep 0.5
"$work/close_window" "$window" || fail "cannot send the close request"
ended || fail "the close button in the Path prompt did not quit the editor"
[ "$rc" = 0 ] || fail "the editor ended with code $rc"

# --- a held scroll button holds the real pointer in the column, and lets it go ---
start OCTAGON.MOD
xdotool key 2
sleep 2
origin_x=$(xdotool getwindowgeometry "$window" | awk -F'[ ,]+' '/Position/ {print $3}')
xdotool mousemove --window "$window" 117 200 mousedown 1
sleep 0.8
xdotool mousemove --window "$window" 600 300
sleep 0.5
x=$(xdotool getmouselocation | sed 's/x:\([0-9]*\).*/\1/')
[ $((x - origin_x)) -le 120 ] || fail "the real pointer left the strip column while held (x $((x - origin_x)))"
xdotool mouseup 1
sleep 0.5
xdotool mousemove --window "$window" 600 300
sleep 0.5
x=$(xdotool getmouselocation | sed 's/x:\([0-9]*\).*/\1/')
[ $((x - origin_x)) -eq 600 ] || fail "the pointer is not free after the release (x $((x - origin_x)))"
xdotool key q
sleep 0.5
xdotool key q key y
ended || fail "the editor did not quit"
echo "scale messages, the close button in a prompt and the held pointer behave"
