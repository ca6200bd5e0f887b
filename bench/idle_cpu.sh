#!/bin/bash
# Measures what the real traxel costs while nobody touches it: processor time over a few idle
# seconds on the main screen in an SDL window under Xvfb, and the resident memory.
# Usage: bench/idle_cpu.sh path/to/traxel [seconds [keys]]
# With keys (xdotool key names, e.g. "m" for the mask prompt) those are typed first, so the
# figure is for the screen or box they open.
traxel="${1:?usage: $0 path/to/traxel [seconds [keys]]}"
seconds="${2:-10}"
keys="${3:-}"
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 1; }
done
. "$(dirname "$0")/../tests/programs/lib/window.sh"

start_xvfb 181 210 1600x1200x24 || { echo "Xvfb does not start"; exit 1; }
export TRAXEL_HOME="$work/home"
unset TRAXEL_VIDEO TRAXEL_INPUT TRAXEL_SCREENSHOT
cd "$work" || exit 1
"$traxel" < /dev/null > /dev/null 2>"$work/stderr" &
traxel_pid=$!
wait_for_window || { echo "no window appeared"; exit 1; }
sleep 2  # start-up and the double-click calibration are over
if [ -n "$keys" ]; then
  xdotool key $keys
  sleep 1
fi

[ -d "/proc/$traxel_pid" ] || { echo "traxel ended early:"; cat "$work/stderr"; exit 1; }
ticks() { awk '{print $14 + $15}' "/proc/$traxel_pid/stat"; }
hz=$(getconf CLK_TCK)
before=$(ticks)
sleep "$seconds"
after=$(ticks)
awk -v t=$((after - before)) -v hz="$hz" -v s="$seconds" \
  'BEGIN { printf "idle: %.2f %% of one core over %d s\n", 100 * t / hz / s, s }'
grep VmRSS "/proc/$traxel_pid/status"
