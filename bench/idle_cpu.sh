#!/bin/bash
# Measures what the real traxel costs while nobody touches it: processor time over a few idle
# seconds in an SDL window under Xvfb, and the resident memory, on every screen with the demo
# module loaded and with an input box open.
# Usage: bench/idle_cpu.sh path/to/traxel [seconds [keys]]
# With keys (xdotool key names, e.g. "n" for the song-name prompt) only the screen or box they
# open is measured.
traxel="$(realpath "${1:?usage: $0 path/to/traxel [seconds [keys]]}")"
seconds="${2:-5}"
only="${3:-}"
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 1; }
done
source_dir="$(cd "$(dirname "$0")/.." && pwd)"
. "$source_dir/tests/programs/lib/window.sh"

start_xvfb 181 210 1600x1200x24 || { echo "Xvfb does not start"; exit 1; }
mkdir -p "$work/home"
printf '[SYSTEM]\r\nWAITONSTATUS=N\r\n' > "$work/home/TRAXEL.INI"
cp "$source_dir/docs/demo/demo.mod" "$work/demo.mod"
export TRAXEL_HOME="$work/home"
unset TRAXEL_VIDEO TRAXEL_INPUT TRAXEL_SCREENSHOT
hz=$(getconf CLK_TCK)

# One measurement: a fresh editor on the demo module, the keys typed, then idle.
measure() {
  local name="$1" keys="$2"
  cd "$work" || exit 1
  "$traxel" demo.mod < /dev/null > /dev/null 2>"$work/stderr" &
  traxel_pid=$!
  wait_for_window || { echo "no window appeared:"; cat "$work/stderr"; exit 1; }
  sleep 1
  for key in $keys; do xdotool key "$key"; sleep 0.3; done
  sleep 1
  [ -d "/proc/$traxel_pid" ] || { echo "traxel ended early:"; cat "$work/stderr"; exit 1; }
  local before after
  before=$(awk '{print $14 + $15}' "/proc/$traxel_pid/stat")
  sleep "$seconds"
  after=$(awk '{print $14 + $15}' "/proc/$traxel_pid/stat")
  awk -v t=$((after - before)) -v hz="$hz" -v s="$seconds" -v n="$name" \
    -v rss="$(awk '/VmRSS/ {print $2}' "/proc/$traxel_pid/status")" \
    'BEGIN { printf "%-24s idle %.2f %% of one core over %d s, %d KB resident\n", n, 100 * t / hz / s, s, rss }'
  kill "$traxel_pid" 2>/dev/null
  wait "$traxel_pid" 2>/dev/null
  traxel_pid=""
}

if [ -n "$only" ]; then
  measure "after: $only" "$only"
  exit 0
fi
measure "main screen" ""
measure "sample manager" "1"
measure "pattern editor" "2"
measure "sequence editor" "3"
measure "song-name input box" "n"
