#!/bin/bash
# Runs traxel in a real terminal (tmux): the start-up screen with its box, fields and shadow
# waits at "Load Complete" for a key; "/L:" loads a module in text mode without that wait; a
# module that cannot be read leaves its error line on row 23 and waits at "Load Failed"; after
# quitting, the terminal's own screen is back with the closing message on it (no start-up box
# left under it), and the cursor is visible again.
traxel="$1"
[ -x "$traxel" ] || { echo "traxel not built"; exit 77; }
command -v tmux > /dev/null || { echo "tmux not installed"; exit 77; }
. "$(dirname "$0")/lib/modules.sh"
work=$(mktemp -d)
session="traxel-test-$$"
trap 'tmux kill-session -t "$session" 2> /dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
mkdir -p "$work/home"

# Starts traxel in a fresh 80 x 25 session; without a script its key waits read the terminal.
start() {
  local script="$1"; shift
  tmux kill-session -t "$session" 2> /dev/null
  rm -f "$work/rc"
  local input=""
  [ -n "$script" ] && input="TRAXEL_INPUT='$script'"
  tmux new-session -d -s "$session" -x 80 -y 25 \
    "cd '$work' && env -u TRAXEL_MEMORY -u TRAXEL_DRIVES TRAXEL_HOME='$work/home' TRAXEL_VIDEO=headless $input '$traxel' $* 2> '$work/err'; echo \"rc=\$?\" > '$work/rc'; sleep 60" \
    || { echo "tmux cannot start a session"; exit 77; }
}
wait_for_text() {
  for _ in $(seq 1 100); do
    tmux capture-pane -p -t "$session" | grep -qF "$1" && return 0
    sleep 0.1
  done
  fail "never showed '$1': $(tmux capture-pane -p -t "$session")"
}
wait_for_end() {
  for _ in $(seq 1 100); do [ -f "$work/rc" ] && return 0; sleep 0.1; done
  fail "traxel did not end"
}
row() { tmux capture-pane -p -t "$session" | sed -n "$1p"; }
still_waiting() {
  sleep 0.5
  [ -f "$work/rc" ] && fail "traxel did not wait for a key: $(cat "$work/rc")"
  return 0
}

# The plain start waits at "Load Complete" until a key reaches the terminal.
start ""
wait_for_text "Load Complete:  Press any key"
still_waiting
[ "$(row 5)" = "              ╔════════════════════ Loading ════════════════════╗" ] || fail "top line: $(row 5)"
[ "$(row 17)" = "              ╚═════════════════════════════════════════════════╝" ] || fail "bottom line: $(row 17)"
[ "$(row 16)" = "              ║          Load Complete:  Press any key          ║" ] || fail "row 16: $(row 16)"
for field in "Memory Total" "Memory Free" "Mouse" "Picture" "Total Pictures" "Computer Speed"; do
  tmux capture-pane -p -t "$session" | grep -q "^              ║  $field " || fail "no field $field"
done
coloured=$(tmux capture-pane -p -e -t "$session")
# The shadow: two black columns right of the box on rows 6 to 18, and row 18 below it.
[ "$(grep -c '║.*\[40m  ' <<<"$coloured")" -ge 11 ] || fail "no shadow right of the box"
sed -n 18p <<<"$coloured" | grep -q '^                .*40m  ' || fail "no shadow under the box"
tmux send-keys -t "$session" x
wait_for_end

# "/L:" loads in text mode and goes on without the wait; "Q" quits the main file screen.
write_module "$work/good.mod"  # writable: a module opens for reading and writing
printf 'key Q\n' > "$work/quit.txt"
start "$work/quit.txt" "/L:good.mod"
wait_for_end
[ "$(cat "$work/rc")" = "rc=0" ] || fail "loading run ended with $(cat "$work/rc"): $(cat "$work/err")"
screen=$(tmux capture-pane -p -t "$session")
grep -q "Load Failed" <<<"$screen" && fail "the module did not load: $screen"
grep -q '^  Thank you,' <<<"$screen" || fail "no closing message: $screen"
grep -q '^     for using the Brimwork Mod Editor / Creator Ver. 1.25.' <<<"$screen" || fail "no second line"
# The start-up box went with the editor's own screen; the closing message stays, the prompt after it.
grep -q '║' <<<"$screen" && fail "the start-up box stayed on the terminal: $screen"
[ "$(grep -c . <<<"$screen")" = 2 ] || fail "more than the closing message is left: $screen"
[ "$(tmux display -p -t "$session" '#{cursor_flag}')" = 1 ] || fail "the cursor is still hidden"

# A module cut off in its first pattern: the error line on row 23, then "Load Failed" waits.
head -c 2000 "$demo_song" > "$work/cut.mod"
start "" "/L:cut.mod"
wait_for_text "Load Failed:  Press any key"
still_waiting
row 23 | grep -qE '^  Error:  Unable to Load Default Mod File [A-Z]:\\.*\\CUT\.MOD$' || fail "row 23: $(row 23)"
[ "$(row 16)" = "              ║           Load Failed:  Press any key           ║" ] || fail "row 16: $(row 16)"
tmux send-keys -t "$session" x
wait_for_end
[ "$(tmux display -p -t "$session" '#{cursor_flag}')" = 1 ] || fail "the cursor is still hidden"
exit 0
