#!/bin/bash
# Nothing is lost when the session ends: SIGTERM to an editor with an unsaved edit writes a
# recovery copy of the song (the user's module untouched), and the next start offers it, loads
# it and deletes the copy; saved again, the recovered song is the copy byte for byte. A song
# with nothing unsaved leaves no copy. The window's title names the song's file, with "*"
# while it is unsaved.
traxel="$1"
[ -x "$traxel" ] || { echo "traxel not built"; exit 77; }
source_dir="${TRAXEL_SOURCE_DIR:-$(dirname "$0")/../..}"
demo="$source_dir/docs/demo/demo.mod"
[ -f "$demo" ] || { echo "skipped: no demo song"; exit 77; }
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

. "$(dirname "$0")/lib/window.sh"
fail() { echo "FAIL: $*"; [ -f "$work/err" ] && cat "$work/err"; exit 1; }

mkdir -p "$work/home" "$work/mods"
cp "$demo" "$work/mods/song.mod"
chmod u+w "$work/mods/song.mod"
printf '[SYSTEM]\nWAITONSTATUS=N\n' > "$work/home/TRAXEL.INI"
cd "$work/mods" || exit 1
export TRAXEL_HOME="$work/home" TRAXEL_SCALE=1
unset TRAXEL_DRIVES TRAXEL_SCREENSHOT TRAXEL_INPUT TRAXEL_VIDEO XDG_DATA_HOME
recovery="$work/home/recovery"

start_xvfb 301 330 || { echo "skipped: Xvfb does not start here"; exit 77; }
start_window_manager || true

# end_by_term: SIGTERM to the editor, which ends as told.
end_by_term() {
  kill -TERM "$traxel_pid"
  wait_for_end "on SIGTERM"
  [ "$rc" = 143 ] || fail "SIGTERM ended the editor with $rc"
}

# A song as loaded: nothing to keep.
"$traxel" song.mod < /dev/null > "$work/out" 2> "$work/err" &
traxel_pid=$!
wait_for_window || fail "no window appeared"
sleep 1
end_by_term
[ -z "$(ls -A "$recovery" 2>/dev/null)" ] || fail "a saved song left a recovery copy: $(ls "$recovery")"

# A new title, and a visit to the pattern editor (which leaves the song unsaved), then SIGTERM.
"$traxel" song.mod < /dev/null > "$work/out" 2> "$work/err" &
traxel_pid=$!
wait_for_window || fail "no window appeared"
sleep 1
[ "$(xdotool getwindowname "$window")" = "TRAXEL - song.mod" ] \
  || fail "the title is '$(xdotool getwindowname "$window")', not 'TRAXEL - song.mod'"
xdotool key n
sleep 0.5
xdotool type RESCUED
xdotool key Return
sleep 0.5
xdotool key 2
sleep 1
xdotool key q
sleep 0.5
[ "$(xdotool getwindowname "$window")" = "TRAXEL - *song.mod" ] \
  || fail "the unsaved title is '$(xdotool getwindowname "$window")', not 'TRAXEL - *song.mod'"
end_by_term
cmp -s "$demo" song.mod || fail "the user's module changed"
copies=$(ls "$recovery"/*.mod 2>/dev/null)
[ "$(echo "$copies" | grep -c .)" = 1 ] || fail "not one recovery copy: $(ls -A "$recovery" 2>&1)"
[ "$(head -c 7 "$copies")" = RESCUED ] || fail "the copy does not hold the new title: $(head -c 20 "$copies" | od -c | head -2)"
cmp -s <(tail -c +21 "$copies") <(tail -c +21 "$demo") || fail "the copy differs from the song past its title"
cp "$copies" "$work/copy.mod"
[ "$(ls "$work/mods")" = song.mod ] || fail "the editor left files: $(ls "$work/mods")"

# The next start offers it (Y loads it), then saves it as OUT.MOD beside the song: select
# SONG.MOD, S, a key for the warning that names it, N to the overwrite question, R to rename.
cat > "$work/script" <<'SCRIPT'
key Y
key S
key Space
key N
key R
text OUT
key Enter
key Q
SCRIPT
TRAXEL_VIDEO=headless TRAXEL_INPUT="$work/script" timeout 60 "$traxel" < /dev/null \
  > "$work/out" 2> "$work/err" || fail "the recovering run failed ($?)"
[ -z "$(ls -A "$recovery")" ] || fail "the answered copy is still there: $(ls "$recovery")"
[ -f out.mod ] || fail "the recovered song was not saved: $(ls)"
cmp -s out.mod "$work/copy.mod" || fail "the recovered song saved differs from the copy"
cmp -s "$demo" song.mod || fail "the user's module changed"

# Declined: the copy goes, the song is not loaded.
cp "$work/copy.mod" "$recovery/99999999.mod"
printf 'key N\nkey Q\n' > "$work/script"
TRAXEL_VIDEO=headless TRAXEL_INPUT="$work/script" timeout 60 "$traxel" < /dev/null \
  > "$work/out" 2> "$work/err" || fail "the declining run failed ($?)"
[ -z "$(ls -A "$recovery")" ] || fail "the declined copy is still there"
echo "an unsaved song survives SIGTERM and comes back byte for byte"
