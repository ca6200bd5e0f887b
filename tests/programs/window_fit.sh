#!/bin/bash
# The window fits the screen, under a window manager: on a 3840 x 2160 screen it opens at the
# largest whole scale that fits (4), on a 1366 x 768 one at 1; F11 makes it full screen with
# the picture centred on black, exactly the headless picture scaled without blur, and Alt+Enter
# brings it back (neither reaches the screens); a resized window takes the largest scale that
# fits the new size, and a click at the picture's place still hits its button.
traxel="$1"
[ -x "$traxel" ] || { echo "traxel not built"; exit 77; }
for tool in Xvfb xdotool xprop import compare identify openbox; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

. "$(dirname "$0")/lib/window.sh"
fail() { echo "FAIL: $*"; [ -f "$work/err" ] && cat "$work/err"; exit 1; }

mkdir -p "$work/home" "$work/mods/sub"
cd "$work/mods" || exit 1
export TRAXEL_HOME="$work/home"
unset TRAXEL_DRIVES TRAXEL_SCREENSHOT TRAXEL_INPUT TRAXEL_SCALE

# The headless picture of the main screen with the drawn pointer out of the way.
printf 'key Enter\nmove 639 479\nshot %s\nkey Q\n' "$work/headless.png" > "$work/script"
TRAXEL_VIDEO=headless TRAXEL_INPUT="$work/script" timeout 60 "$traxel" < /dev/null \
  > "$work/out" 2> "$work/err" || fail "the headless run failed"

start() {
  "$traxel" "$@" < /dev/null > "$work/out" 2> "$work/err" &
  traxel_pid=$!
  wait_for_window || fail "no window appeared"
  sleep 1
}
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
# wait_size WxH: the window has that size within five seconds.
wait_size() {
  for _ in $(seq 1 25); do
    [ "$(size)" = "$1" ] && return 0
    sleep 0.2
  done
  return 1
}
# click_quit SCALE LEFT TOP: a click on the title bar's Quit at the picture's place; no song is
# loaded, so the editor ends at once.
click_quit() {
  xdotool mousemove --window "$window" $(($2 + 590 * $1 + $1 / 2)) $(($3 + 5 * $1 + $1 / 2)) click 1
  ended || fail "a click on Quit at scale $1 did not end the editor"
  [ "$rc" = 0 ] || fail "the editor ended with $rc"
}
stop_display() {
  kill "$wm_pid" "$xvfb_pid" 2>/dev/null
  wait "$wm_pid" "$xvfb_pid" 2>/dev/null
  wm_pid="" xvfb_pid=""
}

# --- a 3840 x 2160 screen ---
start_xvfb 271 300 3840x2160x24 || { echo "skipped: Xvfb does not start here"; exit 77; }
start_window_manager || { echo "skipped: openbox does not start here"; exit 77; }
start
wait_size 2560x1920 || fail "on 3840 x 2160 the window is $(size), not 2560x1920"

xdotool key F11
wait_size 3840x2160 || fail "F11 did not make the window full screen ($(size))"
sleep 1
xdotool mousemove 3839 2159
sleep 0.5
# Black around the picture, and the picture itself 4 x 4 pixels for each of the framebuffer's.
import -window root -crop 640x2160+0+0 "$work/border.png" || fail "cannot capture the screen"
[ "$(identify -format '%[max]' "$work/border.png")" = 0 ] || fail "the border left of the picture is not black"
import -window root -crop 2560x1920+640+120 -filter point -resize 640x480 "$work/full.png" || fail "cannot capture the screen"
sampled=$(compare -metric AE "$work/headless.png" "$work/full.png" null: 2>&1)
[ "$sampled" = 0 ] || fail "$sampled pixels of the full-screen picture differ from the headless one"

xdotool key alt+Return
wait_size 2560x1920 || fail "Alt+Enter did not end full screen ($(size))"

# Resized: the largest scale that fits 1500 x 1100 is 2, centred at (110, 70).
xdotool windowsize "$window" 1500 1100
wait_size 1500x1100 || fail "the window did not take the size 1500x1100 ($(size))"
sleep 0.5
click_quit 2 110 70
stop_display

# --- a 1366 x 768 screen ---
start_xvfb 271 300 1366x768x24 || { echo "skipped: Xvfb does not start again"; exit 77; }
start_window_manager || fail "openbox did not start again"
start
wait_size 640x480 || fail "on 1366 x 768 the window is $(size), not 640x480"
click_quit 1 0 0
echo "the window fits each screen, full screen and resized, and clicks hit their buttons"
