#!/bin/bash
# The editor in a real window, its own wake-ups reaching the X server after its window has gone
# (as one can when the window closes on a quit just as it is sent): the editor still ends as
# told, with code 0 and no X error.
traxel="$1"
[ -x "$traxel" ] || { echo "traxel not built"; exit 77; }
for tool in Xvfb xdotool cc; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

. "$(dirname "$0")/lib/window.sh"
fail() { echo "FAIL: $*"; [ -f "$work/err" ] && cat "$work/err"; exit 1; }
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
cc -std=c11 -O1 -shared -fPIC -o "$work/gone_window_wakeup.so" \
  "$source_dir/tests/programs/gone_window_wakeup.c" -lX11 -ldl ||
  { echo "skipped: cannot build the X helper"; exit 77; }

mkdir -p "$work/home" "$work/mods"
cd "$work/mods" || exit 1
export TRAXEL_HOME="$work/home" TRAXEL_SCALE=1
unset TRAXEL_DRIVES TRAXEL_SCREENSHOT TRAXEL_INPUT TRAXEL_VIDEO
start_xvfb 391 420 || { echo "skipped: Xvfb does not start here"; exit 77; }

# An AddressSanitizer build takes the helper in front of its runtime as well.
LD_PRELOAD="$work/gone_window_wakeup.so${LD_PRELOAD:+:$LD_PRELOAD}" \
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" "$traxel" < /dev/null \
  > "$work/out" 2> "$work/err" &
traxel_pid=$!
wait_for_window || fail "no window appeared"
# Input while the editor waits: each event wakes it.
xdotool mousemove --window "$window" 100 100 mousemove --window "$window" 200 200
quit_with_q
grep -q "X Error" "$work/err" && fail "the editor reported an X error"
echo "ok"
