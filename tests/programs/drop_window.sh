#!/bin/bash
# Files dropped on the window through XDND, as a file manager drops them: a module on the main
# screen loads (the title names it) and the list shows its folder; a WAV on the sample manager
# installs into the selected slot, which the saved module then holds; a text file is refused
# and the song stays.
traxel="$1"
[ -x "$traxel" ] || { echo "traxel not built"; exit 77; }
source_dir="${TRAXEL_SOURCE_DIR:-$(dirname "$0")/../..}"
demo="$source_dir/docs/demo/demo.mod"
[ -f "$demo" ] || { echo "skipped: no demo song"; exit 77; }
for tool in Xvfb xdotool cc; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

. "$(dirname "$0")/lib/window.sh"
fail() { echo "FAIL: $*"; [ -f "$work/err" ] && cat "$work/err"; exit 1; }

cc -std=c11 -O1 -o "$work/xdnd_drop" "$source_dir/tests/programs/xdnd_drop.c" -lX11 \
  2>"$work/cc.txt" || { echo "skipped: cannot build the drop helper"; cat "$work/cc.txt"; exit 77; }

mkdir -p "$work/home" "$work/mods" "$work/songs" "$work/sounds"
cp "$demo" "$work/songs/song.mod"
chmod u+w "$work/songs/song.mod"
printf 'not a module\n' > "$work/songs/notes.txt"
# An 8-bit mono WAV at 8000 Hz with 2,000 frames.
{
  printf 'RIFF\xf4\x07\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00\x40\x1f\x00\x00'
  printf '\x40\x1f\x00\x00\x01\x00\x08\x00data\xd0\x07\x00\x00'
  for _ in $(seq 1 500); do printf '\x80\xc0\x80\x40'; done
} > "$work/sounds/kick.wav"
printf '[SYSTEM]\nWAITONSTATUS=N\n' > "$work/home/TRAXEL.INI"
cd "$work/mods" || exit 1
export TRAXEL_HOME="$work/home" TRAXEL_SCALE=1
unset TRAXEL_DRIVES TRAXEL_SCREENSHOT TRAXEL_INPUT TRAXEL_VIDEO

start_xvfb 361 390 || { echo "skipped: Xvfb does not start here"; exit 77; }
start_window_manager || true

"$traxel" < /dev/null > "$work/out" 2> "$work/err" &
traxel_pid=$!
wait_for_window || fail "no window appeared"
sleep 1
title() { xdotool getwindowname "$window"; }
# wait_title TEXT: the window's title becomes TEXT within five seconds.
wait_title() {
  for _ in $(seq 1 25); do
    [ "$(title)" = "$1" ] && return 0
    sleep 0.2
  done
  return 1
}
drop() { "$work/xdnd_drop" "$window" "$1" || fail "the drop of $1 did not finish"; sleep 0.5; }

drop "$work/songs/song.mod"
wait_title "TRAXEL - song.mod" || fail "the dropped module did not load (title '$(title)')"
drop "$work/songs/notes.txt"
xdotool key x  # closes the box that says why
sleep 0.3
[ "$(title)" = "TRAXEL - song.mod" ] || fail "a refused drop changed the song (title '$(title)')"

before=$(stat -c %s "$work/songs/song.mod")
xdotool key 1
sleep 1
xdotool mousemove --window "$window" 300 118 click 1  # slot 6, empty
sleep 0.3
drop "$work/sounds/kick.wav"
xdotool key x key Return  # the name question, and no name: the file's is taken
sleep 0.5
xdotool key q
wait_title "TRAXEL - *song.mod" || fail "back from the sample manager the title is '$(title)'"
# Back in the folder it started in, which is empty: Save asks for a name.
xdotool key s
sleep 0.5
xdotool type out
xdotool key Return
wait_title "TRAXEL - out.mod" || fail "the save did not go through (title '$(title)')"
after=$(stat -c %s "$work/mods/out.mod")
[ "$after" -gt "$before" ] || fail "the saved module holds no new sample ($before -> $after bytes)"
xdotool key q
for _ in $(seq 1 25); do
  kill -0 "$traxel_pid" 2>/dev/null || break
  sleep 0.2
done
kill -0 "$traxel_pid" 2>/dev/null && fail "the editor did not quit"
wait "$traxel_pid" || fail "the editor ended with $?"
traxel_pid=""
echo "dropped files load, install and are refused as they should"
