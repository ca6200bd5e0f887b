#!/bin/bash
# Runs the real traxel headless with scripted input in a folder of three modules and a
# subfolder: loads by double click, saves under a new name and over the selected entry, goes
# into the subfolder and back, and quits after a change only when the question says yes.
traxel="$1"
[ -x "$traxel" ] || { echo "traxel not built"; exit 77; }
. "$(dirname "$0")/lib/modules.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; [ -f "$work/err" ] && cat "$work/err"; exit 1; }

mkdir -p "$work/home" "$work/mods/sub"
write_module "$work/mods/blue.mod" "blue damage"
write_module "$work/mods/octagon.mod" "octagon"
write_module "$work/mods/x-mies.mod" "x-mies"
cp "$work/mods/blue.mod" "$work/blue.original"
cd "$work/mods" || exit 1
export TRAXEL_HOME="$work/home" TRAXEL_VIDEO=headless
unset TRAXEL_DRIVES TRAXEL_SCREENSHOT

# Runs the editor with the script given on standard input and the arguments given.
run() {
  cat > "$work/script"
  TRAXEL_INPUT="$work/script" timeout 60 "$traxel" "$@" < /dev/null > "$work/out" 2> "$work/err"
  local rc=$?
  [ $rc -eq 0 ] || fail "traxel $* ended with code $rc"
}

# The list: BLUE, OCTAGON, X-MIES, ".", "..", SUB; rows are 12 pixels apart from y 152.
# The start-up screen waits for a key first.
run <<'EOF'
key Enter
dclick 250 164
click 250 152
key S
key x
key n
key r
text copy
key Enter
key Q
EOF
[ -f copy.mod ] || fail "saving under a new name wrote no copy.mod"
cmp -s copy.mod octagon.mod || fail "copy.mod differs from the module it was saved from"
cmp -s blue.mod "$work/blue.original" || fail "the entry declined for overwriting changed"

# Loaded from the command line (no start-up wait); saved over X-MIES, now the fourth row.
run COPY.MOD <<'EOF'
click 250 188
key S
key x
key y
key Q
EOF
cmp -s x-mies.mod octagon.mod || fail "saving over the selected entry did not write the song"

# Into the subfolder by the path prompt, back through "..", then a new song over BLUE.
run <<'EOF'
key Enter
key P
text sub
key Enter
key Down
key Enter
key O
key S
key x
key y
key Q
EOF
# A new song: 600 header bytes and one pattern of 1024.
[ "$(stat -c %s blue.mod)" = 1624 ] || fail "the new song was not saved over BLUE.MOD after '..'"

# A change, then Quit: "x" asks again, "n" stays, the second Quit's "y" ends the run.
run <<'EOF'
key Enter
key O
key 3
key Q
key Q
key x
key n
key Q
key y
EOF
echo "main screen runs end to end"
