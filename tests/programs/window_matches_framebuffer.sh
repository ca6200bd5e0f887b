#!/bin/bash
# Starts the real traxel in an SDL window under Xvfb, opens a message box with real key presses,
# and checks that the window shows the framebuffer pixel for pixel (the pointer parked off the
# picture), also once it is shown again after being hidden, that F12 writes the screen and that typed keys arrive as a script gives them.
traxel="$1"
[ -x "$traxel" ] || { echo "traxel not built"; exit 77; }
for tool in Xvfb xdotool import compare convert; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
. "$(dirname "$0")/lib/window.sh"
fail() { echo "FAIL: $*"; [ -f "$work/err" ] && cat "$work/err"; exit 1; }

start_xvfb 91 120 || { echo "skipped: Xvfb does not start here"; exit 77; }
export TRAXEL_HOME="$work/home" TRAXEL_SCALE=1 TRAXEL_SCREENSHOT="$work/shots"
unset TRAXEL_VIDEO TRAXEL_INPUT TRAXEL_DRIVES

mkdir -p "$work/mods" && cd "$work/mods" || exit 1
head -c 300 /dev/zero > BROKEN.MOD  # loading it ends in a message box
"$traxel" < /dev/null > "$work/out" 2> "$work/err" &
traxel_pid=$!

wait_for_window || fail "no window appeared"
# The arrow's hot spot is above and left of its corner: at (639, 479) nothing of it shows.
xdotool mousemove --window "$window" 639 479
sleep 1

first=$(ls "$work/shots" | sort | tail -1)
[ -n "$first" ] || fail "no screenshot of the main screen"
xdotool key l
sleep 1.5
last=$(ls "$work/shots" | sort | tail -1)
[ "$last" != "$first" ] || fail "loading the broken module changed nothing on the screen"
import -window "$window" "$work/window.png" || fail "cannot capture the window"
differing=$(compare -metric AE "$work/shots/$last" "$work/window.png" null: 2>&1)
[ "$differing" = 0 ] || fail "$differing pixels of the window differ from the framebuffer"

xdotool key F12
sleep 0.5
shot=$(ls "$work/shots" | sort | tail -1)
[ "$shot" != "$last" ] || fail "F12 wrote no screenshot"
differing=$(compare -metric AE "$work/shots/$shot" "$work/shots/$last" null: 2>&1)
[ "$differing" = 0 ] || fail "the F12 screenshot is not the screen"

# Typed characters arrive as typed, shifted ones too: the window after a new mask must show
# what a headless run of the same keys from a script draws.
xdotool key Escape  # closes the message box
sleep 0.5
xdotool key m
sleep 0.5
xdotool type --delay 100 '#+-'
xdotool key Return
sleep 1
import -window "$window" "$work/typed.png" || fail "cannot capture the window"
printf 'key L\nkey Esc\nkey M\ntext #+-\nkey Enter\nshot %s\nkey Q\n' "$work/script.png" > "$work/script"
TRAXEL_VIDEO=headless TRAXEL_INPUT="$work/script" env -u TRAXEL_SCREENSHOT "$traxel" < /dev/null > /dev/null 2>&1 ||
  fail "the scripted run failed"
differing=$(compare -metric AE "$work/script.png" "$work/typed.png" null: 2>&1)
[ "$differing" = 0 ] || fail "$differing pixels differ between typed and scripted keys"

# The pointer shows in the window only, in its 16 x 16 box right below and right of (300, 400).
xdotool mousemove --window "$window" 300 400
sleep 0.5
import -window "$window" "$work/pointer.png" || fail "cannot capture the window"
differing=$(compare -metric AE "$work/script.png" "$work/pointer.png" null: 2>&1)
[ "$differing" != 0 ] || fail "no pointer in the window"
box="rectangle 301,401 316,416"
convert "$work/pointer.png" -fill black -draw "$box" "$work/pointer-masked.png"
convert "$work/script.png" -fill black -draw "$box" "$work/shot-masked.png"
differing=$(compare -metric AE "$work/shot-masked.png" "$work/pointer-masked.png" null: 2>&1)
[ "$differing" = 0 ] || fail "$differing pixels outside the pointer differ"
xdotool mousemove --window "$window" 639 479
sleep 0.3

# Hidden and shown again, the window has lost its contents: the editor puts the whole picture
# back, although nothing of it changed.
xdotool windowunmap --sync "$window" && xdotool windowmap --sync "$window" ||
  fail "cannot hide and show the window"
sleep 0.5
import -window "$window" "$work/shown-again.png" || fail "cannot capture the window"
differing=$(compare -metric AE "$work/script.png" "$work/shown-again.png" null: 2>&1)
[ "$differing" = 0 ] || fail "$differing pixels differ once the window is shown again"

quit_with_q
echo "window matches the framebuffer"
