#!/bin/bash
# Keys with Shift, Ctrl and Alt in a real window, under Xvfb, on the pattern sheet: the window
# gives the same codes as an input script, so the same keys typed by xdotool leave exactly the
# picture that a headless run of the script leaves (the track, the pattern, the note, the undo
# and the solo all follow from modified keys).
traxel="$1"
[ -x "$traxel" ] || { echo "traxel not built"; exit 77; }
source_dir="${TRAXEL_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}"
for tool in Xvfb xdotool import compare; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

. "$(dirname "$0")/lib/window.sh"
fail() { echo "FAIL: $*"; [ -f "$work/err" ] && cat "$work/err"; exit 1; }

mkdir -p "$work/home" "$work/mods"
cp "$source_dir/docs/demo/demo.mod" "$work/mods/demo.mod"
chmod u+w "$work/mods/demo.mod"
cd "$work/mods" || exit 1
export TRAXEL_HOME="$work/home" TRAXEL_SCALE=1 SDL_AUDIODRIVER=none
unset TRAXEL_DRIVES TRAXEL_SCREENSHOT TRAXEL_INPUT

keys="5 shift+Tab ctrl+Right Down Down F3 z shift+Tab ctrl+Left ctrl+z ctrl+shift+1"
cat > "$work/script" <<EOF
key Enter
key 5
key Shift+Tab
key Ctrl+Right
key Down
key Down
key F3
key z
key Shift+Tab
key Ctrl+Left
key Ctrl+Z
key Ctrl+Shift+1
move 639 479
shot $work/headless.png
key Esc
key Q
EOF
TRAXEL_VIDEO=headless TRAXEL_INPUT="$work/script" timeout 60 "$traxel" demo.mod < /dev/null \
  > "$work/out" 2> "$work/err" || fail "the headless run failed"
[ -f "$work/headless.png" ] || fail "the headless run took no picture"

start_xvfb 331 360 || { echo "skipped: Xvfb does not start here"; exit 77; }
unset TRAXEL_VIDEO
"$traxel" demo.mod < /dev/null > "$work/out" 2> "$work/err" &
traxel_pid=$!
wait_for_window || fail "no window appeared"
sleep 1
for key in $keys; do
  xdotool key "$key"
  sleep 0.15
done
xdotool mousemove --window "$window" 639 479
sleep 1
import -window "$window" "$work/window.png" || fail "cannot capture the window"
differing=$(compare -metric AE "$work/headless.png" "$work/window.png" null: 2>&1)
[ "$differing" = 0 ] || fail "$differing pixels of the window differ from the headless run"
xdotool key Escape
sleep 0.3
quit_with_q
echo "the modified keys in the window give what the script gives"
