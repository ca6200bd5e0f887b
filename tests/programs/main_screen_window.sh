#!/bin/bash
# The main screen in a real SDL window under Xvfb: a double click with xdotool on the second
# module loads it, the window then shows exactly what a headless run of the same double click
# leaves in its framebuffer, and "q" ends the editor normally.
traxel="$1"
[ -x "$traxel" ] || { echo "traxel not built"; exit 77; }
for tool in Xvfb xdotool import compare; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

. "$(dirname "$0")/lib/window.sh"
. "$(dirname "$0")/lib/modules.sh"
fail() { echo "FAIL: $*"; [ -f "$work/err" ] && cat "$work/err"; exit 1; }

mkdir -p "$work/home" "$work/mods/sub" "$work/shots"
write_module "$work/mods/blue.mod" "blue damage"
write_module "$work/mods/octagon.mod" "octagon"
write_module "$work/mods/x-mies.mod" "x-mies"
cd "$work/mods" || exit 1
export TRAXEL_HOME="$work/home" TRAXEL_SCALE=1
unset TRAXEL_DRIVES TRAXEL_SCREENSHOT TRAXEL_INPUT

# The headless picture of the same steps.
cat > "$work/script" <<EOF
key Enter
dclick 250 164
shot $work/headless.png
key Q
EOF
TRAXEL_VIDEO=headless TRAXEL_INPUT="$work/script" timeout 60 "$traxel" < /dev/null \
  > "$work/out" 2> "$work/err" || fail "the headless run failed"
[ -f "$work/headless.png" ] || fail "the headless run took no picture"

start_xvfb 121 150 || { echo "skipped: Xvfb does not start here"; exit 77; }
unset TRAXEL_VIDEO

"$traxel" < /dev/null > "$work/out" 2> "$work/err" &
traxel_pid=$!
wait_for_window || fail "no window appeared"
sleep 1
# The second row of the list: OCTAGON.MOD.
xdotool mousemove --window "$window" 250 164 click --repeat 2 --delay 60 1
sleep 1.5
# The arrow's hot spot is above and left of its corner: at (639, 479) nothing of it shows.
xdotool mousemove --window "$window" 639 479
sleep 1
import -window "$window" "$work/window.png" || fail "cannot capture the window"
differing=$(compare -metric AE "$work/headless.png" "$work/window.png" null: 2>&1)
[ "$differing" = 0 ] || fail "$differing pixels of the window differ from the headless run"

quit_with_q
echo "the window run matches the headless run"
