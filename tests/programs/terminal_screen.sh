#!/bin/bash
# The text screen on a real terminal (a pseudo-terminal through script(1)): "traxel /I" hides
# the cursor, draws in code page 437 shown as UTF-8, takes its key waits in raw mode (Ctrl-C is
# only a key), and shows the cursor again when it ends.
traxel="$1"
command -v script >/dev/null || { echo "script(1) is not installed"; exit 77; }
home=$(mktemp -d) || exit 1
trap 'rm -rf "$home"' EXIT
keys() { sleep 1; for key in $'\x03' $'\r' $'\r' $'\r' $'\r'; do printf '%s' "$key"; sleep 0.3; done; }
keys | env -u DISPLAY TRAXEL_HOME="$home" TRAXEL_VIDEO=headless \
  timeout 30 script -qfec "$traxel /I" /dev/null > "$home/typescript"
status=$?
out="$home/typescript"
fail() { echo "$1"; cat -v "$out" | tail -c 2000; exit 1; }
[ $status -eq 0 ] || fail "exit code $status"
grep -q '╔════' "$out" || fail "no box drawn in UTF-8"
grep -q 'Current INI Setup' "$out" || fail "no report"
hidden=$(grep -bo $'\x1b\[?25l' "$out" | head -1 | cut -d: -f1)
shown=$(grep -bo $'\x1b\[?25h' "$out" | tail -1 | cut -d: -f1)
[ -n "$hidden" ] || fail "the cursor was not hidden"
[ -n "$shown" ] && [ "$shown" -gt "$hidden" ] || fail "the cursor was not shown again at the end"
exit 0
