#!/bin/bash
# However the editor is told to end, the song's sample files go: SIGTERM, SIGHUP, SIGQUIT and
# SIGINT in a window, and the loss of the display, run the same clean-up as Quit; after SIGKILL
# the next start removes what the killed run left, as long as it is unchanged, and nothing else.
traxel="$1"
[ -x "$traxel" ] || { echo "traxel not built"; exit 77; }
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

. "$(dirname "$0")/lib/window.sh"
. "$(dirname "$0")/lib/modules.sh"
fail() { echo "FAIL: $*"; [ -f "$work/err" ] && cat "$work/err"; exit 1; }
ulimit -c 0  # SIGQUIT would leave a core file beside the module

mkdir -p "$work/home" "$work/mods"
write_module "$work/mods/song.mod"
printf 'mine\n' > "$work/mods/notes.txt"
printf '[SYSTEM]\nDELETEALLTEMPS=Y\n' > "$work/home/TRAXEL.INI"
cd "$work/mods" || exit 1
export TRAXEL_HOME="$work/home" TRAXEL_SCALE=1
unset TRAXEL_DRIVES TRAXEL_SCREENSHOT TRAXEL_INPUT TRAXEL_VIDEO
listing() { ls -A "$work/mods" | tr '\n' ' '; }
clean="$(listing)"

start_xvfb 181 210 || { echo "skipped: Xvfb does not start here"; exit 77; }

# start_editor: the editor on the module in a window, its samples extracted.
start_editor() {
  "$traxel" song.mod < /dev/null > "$work/out" 2> "$work/err" &
  traxel_pid=$!
  wait_for_window || fail "no window appeared"
  [ "$(listing)" != "$clean" ] || fail "no sample files were extracted"
  ls -A "$work/home" | grep -q '^\.traxel-owned-' || fail "no record of the run's own files"
}


for signal in TERM HUP QUIT INT; do
  start_editor
  kill -s "$signal" "$traxel_pid"
  wait_for_end "on SIG$signal"
  [ "$rc" -eq $((128 + $(kill -l "$signal"))) ] || fail "SIG$signal ended the editor with $rc"
  [ "$(listing)" = "$clean" ] || fail "SIG$signal left files: $(listing)"
  ls -A "$work/home" | grep -q '^\.traxel-owned-' && fail "SIG$signal left its record"
done

# SIGKILL: the files stay; the next start removes them unless the user changed one.
start_editor
kill -KILL "$traxel_pid"
wait_for_end "on SIGKILL"
left=$(ls "$work/mods" | grep -v -e '^song.mod$' -e '^notes.txt$')
[ -n "$left" ] || fail "nothing was left to clean up"
changed=$(echo "$left" | head -1)
printf 'edited' >> "$work/mods/$changed"
TRAXEL_VIDEO=headless "$traxel" /I < /dev/null > /dev/null 2>&1
[ "$(listing)" = "$(echo "$clean $changed" | tr ' ' '\n' | grep . | sort | tr '\n' ' ')" ] ||
  fail "after SIGKILL and a new start the folder holds: $(listing)"
[ "$(cat "$work/mods/notes.txt")" = mine ] || fail "a user file changed"
rm "$work/mods/$changed"

# The display goes away under the editor.
start_editor
kill "$xvfb_pid"
wait "$xvfb_pid" 2>/dev/null
xvfb_pid=""
wait_for_end "on the loss of the display"
[ "$(listing)" = "$clean" ] || fail "the loss of the display left files: $(listing)"
echo "every way out cleaned up"
