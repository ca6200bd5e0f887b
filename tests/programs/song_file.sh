#!/bin/bash
# Save writes the file the user opened. A module opened the way the desktop opens it (from the
# home folder, by its full path) is saved back into itself, never into another module or the
# swap file of the home folder; of file.mod and FILE.MOD the one named is written; an outside
# file that moves the aliases between load and save does not redirect the save; a module that
# another program changed after the load is overwritten only when the user says so.
traxel="$1"
[ -x "$traxel" ] || { echo "traxel not built"; exit 77; }
. "$(dirname "$0")/lib/modules.sh"

work=$(mktemp -d)
trap 'kill $helper 2> /dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; [ -f "$work/err" ] && cat "$work/err"; exit 1; }
helper=

mkdir -p "$work/home" "$work/config" "$work/mods"
export TRAXEL_HOME="$work/config" TRAXEL_VIDEO=headless HOME="$work/home"
unset TRAXEL_DRIVES TRAXEL_SCREENSHOT TRAXEL_INPUT
cd "$work/home" || exit 1

# Three songs told apart by their names, kept for comparing.
songs="$work/songs"
mkdir -p "$songs"
for song in octagon blue_damage x-mies; do write_module "$songs/$song.mod" "$song"; done
module() {  # module SONG TARGET: a writable copy
  cp "$songs/$1" "$2" && chmod u+w "$2"
}

# Runs the editor with the script on standard input; the edit renames the song to EDITED.
run() {
  cat > "$work/script"
  TRAXEL_INPUT="$work/script" timeout 60 "$traxel" "$@" < /dev/null > "$work/out" 2> "$work/err"
  local rc=$?
  [ $rc -eq 0 ] || fail "traxel $* ended with code $rc"
}

title() { head -c 6 "$1"; }

# Runs a command while the editor, its song loaded, is at its first screen: the script's first
# two lines are shots into two pipes, and the editor waits at each until the command reads it,
# the first before the command runs and the second after it.
after_load() {
  rm -f "$work/loaded" "$work/changed"
  mkfifo "$work/loaded" "$work/changed"
  ( timeout 60 cat "$work/loaded" > /dev/null
    eval "$1"
    timeout 60 cat "$work/changed" > /dev/null ) &
  helper=$!
}

# 1. From the home folder, which holds other modules and a swap file of an earlier convey.
module octagon.mod "$work/mods/tune.mod"
module blue_damage.mod other.mod
module x-mies.mod swapfile.mod
run "$work/mods/tune.mod" <<'EOF'
key N
text EDITED
key Enter
key S
key x
key y
key Q
EOF
[ "$(title "$work/mods/tune.mod")" = EDITED ] || fail "the opened module did not get the edit"
cmp -s other.mod "$songs/blue_damage.mod" || fail "another module of the home folder was written"
cmp -s swapfile.mod "$songs/x-mies.mod" || fail "the swap file of the home folder was written"
rm -f other.mod swapfile.mod ./*.sam

# 2. A case pair: the file named is the one written.
mkdir -p "$work/pair"
module octagon.mod "$work/pair/file.mod"
module blue_damage.mod "$work/pair/FILE.MOD"
run "$work/pair/file.mod" <<'EOF'
key N
text EDITED
key Enter
key S
key x
key y
key Q
EOF
[ "$(title "$work/pair/file.mod")" = EDITED ] || fail "file.mod did not get the edit"
cmp -s "$work/pair/FILE.MOD" "$songs/blue_damage.mod" || fail "FILE.MOD was written"
rm -f ./*.sam

# 3. Another program adds a file that takes the opened module's short name over.
mkdir -p "$work/alias"
module blue_damage.mod "$work/alias/My Song One.mod"
module octagon.mod "$work/alias/My Song Two.mod"
after_load "cp '$songs/x-mies.mod' '$work/alias/My Song Alpha.mod'"
run "$work/alias/My Song Two.mod" <<EOF
shot $work/loaded
shot $work/changed
key N
text EDITED
key Enter
key S
key x
key y
key Q
EOF
wait $helper
[ -f "$work/alias/My Song Alpha.mod" ] || fail "the outside file was not added"
[ "$(title "$work/alias/My Song Two.mod")" = EDITED ] || fail "the opened module did not get the edit"
cmp -s "$work/alias/My Song One.mod" "$songs/blue_damage.mod" || fail "the save went into another module"
rm -f ./*.sam

# 4. Another program saves the module while it is loaded: "N" keeps the other program's file,
# "Y" overwrites it.
for answer in n y; do
  module octagon.mod "$work/mods/tune.mod"
  after_load "printf 'OTHER PROGRAM' | dd of='$work/mods/tune.mod' conv=notrunc status=none"
  if [ $answer = n ]; then
    run "$work/mods/tune.mod" <<EOF
shot $work/loaded
shot $work/changed
key N
text EDITED
key Enter
key S
key n
key x
key Q
key y
EOF
    [ "$(title "$work/mods/tune.mod")" = "OTHER " ] || fail "the other program's save was overwritten"
  else
    run "$work/mods/tune.mod" <<EOF
shot $work/loaded
shot $work/changed
key N
text EDITED
key Enter
key S
key y
key Q
EOF
    [ "$(title "$work/mods/tune.mod")" = EDITED ] || fail "Y did not overwrite the changed module"
  fi
  wait $helper
  rm -f ./*.sam
done
echo "ok"
