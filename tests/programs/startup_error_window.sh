#!/bin/bash
# Started without a terminal (from the desktop), a start-up failure is shown in the window: a
# bad [PATHS] entry opens a window with the reason in a message box, which waits for a key;
# then the run ends with exit code 1 as before. From a terminal or headless, no window opens.
traxel="$1"
[ -x "$traxel" ] || { echo "traxel not built"; exit 77; }
for tool in Xvfb xdotool identify; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

. "$(dirname "$0")/lib/window.sh"
fail() { echo "FAIL: $*"; [ -f "$work/err" ] && cat "$work/err"; exit 1; }

mkdir -p "$work/home" "$work/shots"
printf '[PATHS]\nMODS=C:\\NO\\SUCH\\FOLDER\n' > "$work/home/TRAXEL.INI"
cd "$work" || exit 1
export TRAXEL_HOME="$work/home" TRAXEL_SCALE=1
unset TRAXEL_DRIVES TRAXEL_INPUT TRAXEL_VIDEO

start_xvfb 331 360 || { echo "skipped: Xvfb does not start here"; exit 77; }

TRAXEL_SCREENSHOT="$work/shots" "$traxel" < /dev/null > "$work/out" 2> "$work/err" &
traxel_pid=$!
wait_for_window || fail "no window showed the failure"
sleep 1
kill -0 "$traxel_pid" 2>/dev/null || fail "the editor ended without waiting for the box"
shot=$(ls "$work/shots"/*.png 2>/dev/null | tail -1)
[ -n "$shot" ] || fail "nothing was presented in the window"
# The box is drawn in the middle of the black screen.
[ "$(identify -format '%[max]' -crop 400x40+120+195 "$shot")" != 0 ] || fail "no box in the window"
xdotool key space
wait_for_end "when a key closed the box"
[ "$rc" = 1 ] || fail "the failure ended with $rc, not 1"
grep -q 'Bad \[Path\] Setup\.' "$work/out" || fail "the reason is not on standard output"
echo "a start-up failure is shown in the window"
