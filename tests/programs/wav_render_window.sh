#!/bin/bash
# Alt+W in a real window under Xvfb, on a song of 90 minutes that takes seconds to render: the
# window goes on answering while it renders, and its close button cancels the render (no WAV
# and no partial file left); the editor then goes on and quits on q.
traxel="$1"
[ -x "$traxel" ] || { echo "traxel not built"; exit 77; }
source_dir="${TRAXEL_SOURCE_DIR:-$(dirname "$0")/../..}"
for tool in Xvfb xdotool cc; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

. "$(dirname "$0")/lib/window.sh"
fail() { echo "FAIL: $*"; [ -f "$work/err" ] && cat "$work/err"; exit 1; }

cc -std=c11 -O1 -o "$work/close_window" "$source_dir/tests/programs/close_window.c" -lX11 \
  2>"$work/cc.txt" || { echo "skipped: cannot build the close helper"; cat "$work/cc.txt"; exit 77; }

# A 31-sample module: one looped sample of noise played on all four tracks at the slowest
# speed and tempo, 35 positions of its one pattern.
mkdir -p "$work/home" "$work/mods"
song="$work/mods/Long Song.mod"
{
  head -c 20 /dev/zero
  head -c 22 /dev/zero; printf '\x03\xe8\x00\x40\x00\x00\x03\xe8'
  head -c $((30 * 30)) /dev/zero
  printf '\x23\x7f'; head -c 128 /dev/zero; printf 'M.K.'
  printf '\x01\xac\x1f\x1f\x01\xac\x1f\x20\x01\xac\x10\x00\x01\xac\x10\x00'
  head -c $((1024 - 16)) /dev/zero
  head -c 2000 /dev/urandom
} > "$song"
cd "$work/mods" || exit 1
export TRAXEL_HOME="$work/home"
unset TRAXEL_DRIVES TRAXEL_SCREENSHOT TRAXEL_INPUT TRAXEL_VIDEO

start_xvfb 361 390 || { echo "skipped: Xvfb does not start here"; exit 77; }

"$traxel" "$song" < /dev/null > "$work/out" 2> "$work/err" &
traxel_pid=$!
wait_for_window || fail "no window appeared"
sleep 1
xdotool key alt+w
sleep 1
ls -A | grep -q '^\.traxel-save-' || fail "no render under way a second after Alt+W"
# The window answers while the render runs: its name can be read, and it takes the close.
xdotool getwindowname "$window" > /dev/null || fail "the window does not answer"
"$work/close_window" "$window" || fail "cannot send the close request"
sleep 1
kill -0 "$traxel_pid" 2>/dev/null || fail "the editor ended on the close during the render"
[ -e "Long Song.wav" ] && fail "the cancelled render left Long Song.wav"
ls -A | grep -q '^\.traxel-save-' && fail "the cancelled render left its partial file"
xdotool key x
sleep 0.5
quit_with_q
echo "the render answers the window and its close cancels it"
