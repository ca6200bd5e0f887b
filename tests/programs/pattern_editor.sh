#!/bin/bash
# Runs the real traxel headless on a module: opens the pattern editor with "2", changes a note,
# an effect, its parameter and a sample's volume, inserts and deletes a pattern, goes back to
# the main screen and saves over the module; the file then holds those changes and no others.
traxel="$1"
[ -x "$traxel" ] || { echo "traxel not built"; exit 77; }
. "$(dirname "$0")/lib/modules.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; [ -f "$work/err" ] && cat "$work/err"; exit 1; }

mkdir -p "$work/home" "$work/mods"
write_module "$work/mods/song.mod"
cp "$work/mods/song.mod" "$work/original.mod"
cd "$work/mods" || exit 1
export TRAXEL_HOME="$work/home" TRAXEL_VIDEO=headless
unset TRAXEL_DRIVES TRAXEL_SCREENSHOT

# Row 0 of track 1 calls sample 1 at period 508 (A in octave 1). The volume gauge of the zoom
# panel stands on y 420 and is 70 pixels high: y 385 is half way, volume 32. The main screen's
# list holds SONG.MOD alone, selected; saving over it asks twice.
cat > "$work/script" <<EOF
key 2
key Alt+T
text D#
key Enter
key Alt+E
text 12
key Enter
key Alt+R
text 33
key Enter
drag 467 400 467 385 3
key Ins
key ;
key Del
key y
shot $work/editor.png
key Q
key S
key x
key y
key Q
EOF
TRAXEL_INPUT="$work/script" timeout 60 "$traxel" SONG.MOD < /dev/null > "$work/out" 2> "$work/err"
rc=$?
[ $rc -eq 0 ] || fail "traxel ended with code $rc"
[ -s "$work/editor.png" ] || fail "no screenshot of the pattern editor"

bytes() { od -An -tx1 -j"$2" -N"$3" "$1" | tr -d ' \n'; }
# Sample 1, period 720 (2d0), effect 12 (c), parameter 33 (21).
[ "$(bytes song.mod 1084 4)" = "02d01c21" ] || fail "the edited cell reads $(bytes song.mod 1084 4)"
[ "$(bytes song.mod 45 1)" = "20" ] || fail "sample 1's volume reads $(bytes song.mod 45 1)"
[ "$(stat -c %s song.mod)" = "$(stat -c %s "$work/original.mod")" ] || fail "the size changed"
# The other bytes of the header are as they were.
cmp -s <(head -c 45 song.mod) <(head -c 45 "$work/original.mod") \
  && cmp -s <(head -c 950 song.mod | tail -c +47) <(head -c 950 "$work/original.mod" | tail -c +47) \
  || fail "the song name or a sample header changed"
# The order list, the other cells and the sample data are as they were.
cmp -s <(tail -c +951 song.mod | head -c 134) <(tail -c +951 "$work/original.mod" | head -c 134) \
  || fail "the order list changed"
cmp -s <(tail -c +1089 song.mod) <(tail -c +1089 "$work/original.mod") \
  || fail "cells or sample data other than the edited ones changed"
echo "ok"
