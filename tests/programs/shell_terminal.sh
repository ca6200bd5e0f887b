#!/bin/bash
# Runs traxel in a real terminal (tmux): the status box is drawn there with its frame, and
# after quitting the closing message is on the terminal and the cursor is visible again.
traxel="$1"
[ -x "$traxel" ] || { echo "traxel not built"; exit 77; }
command -v tmux > /dev/null || { echo "tmux not installed"; exit 77; }
work=$(mktemp -d)
session="traxel-test-$$"
trap 'tmux kill-session -t "$session" 2> /dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
mkdir -p "$work/home"
printf 'key x\nkey Q\n' > "$work/script.txt"
tmux new-session -d -s "$session" -x 80 -y 25 \
  "cd '$work' && env -u TRAXEL_MEMORY -u TRAXEL_DRIVES TRAXEL_HOME='$work/home' TRAXEL_VIDEO=headless TRAXEL_INPUT='$work/script.txt' '$traxel'; echo \"rc=\$?\" > '$work/rc'; sleep 60" \
  || { echo "tmux cannot start a session"; exit 77; }
for _ in $(seq 1 100); do [ -f "$work/rc" ] && break; sleep 0.1; done
[ "$(cat "$work/rc" 2> /dev/null)" = "rc=0" ] || fail "traxel ended with $(cat "$work/rc" 2> /dev/null)"
screen=$(tmux capture-pane -p -t "$session")
grep -q '^  Thank you,' <<<"$screen" || fail "no closing message: $screen"
grep -q '^     for using the Brimwork Mod Editor / Creator Ver. 1.25.' <<<"$screen" || fail "no second line"
grep -q '║  Memory Free       600  kb' <<<"$screen" || fail "no status box under the message: $screen"
[ "$(tmux display -p -t "$session" '#{cursor_flag}')" = 1 ] || fail "the cursor is still hidden"
exit 0
