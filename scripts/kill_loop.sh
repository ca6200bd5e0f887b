#!/bin/bash
# Kills the editor outright (SIGKILL, through strace's fault injection) at successive system
# calls of a load, a save and a quit, and checks after each kill that a fresh start leaves the
# folders exactly as they were before the killed run: the user's files untouched, the module the
# old one or the whole new save, and nothing of the killed run's own left anywhere.
#   scripts/kill_loop.sh TRAXEL [RUNS]     (RUNS: 50 by default)
# Exit status 0 when every run held, 1 on the first that did not, 77 when tracing is not allowed.
traxel="$1"
runs="${2:-50}"
[ -x "$traxel" ] || { echo "usage: $0 TRAXEL [RUNS]"; exit 2; }
traxel=$(realpath "$traxel")
command -v strace > /dev/null || { echo "skipped: strace is not installed"; exit 77; }
strace -o /dev/null true 2> /dev/null || { echo "skipped: tracing is not allowed here"; exit 77; }
demo="$(cd "$(dirname "$0")/.." && pwd)/docs/demo/demo.mod"
[ -f "$demo" ] || { echo "FAIL: no demo song at $demo"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tree="$work/tree"
fail() { echo "FAIL: $*"; exit 1; }

# The user's folders: a program folder, a mods folder with the song, a samples folder that
# already holds files of the user's (one of a name the song's samples could take).
reset_tree() {
  rm -rf "$tree"
  mkdir -p "$tree/home" "$tree/config" "$tree/mods/samples"
  printf '[PATHS]\nSAMPLES=SAMPLES\n' > "$tree/config/TRAXEL.INI"
  cp "$demo" "$tree/mods/song.mod" && chmod u+w "$tree/mods/song.mod"
  echo "the user's own kick" > "$tree/mods/samples/kick.sam"
  echo "a file of the user's" > "$tree/mods/samples/notes.txt"
}
export TRAXEL_HOME="$tree/config" HOME="$tree/home" TRAXEL_VIDEO=headless
unset TRAXEL_DRIVES TRAXEL_SCREENSHOT
# LeakSanitizer cannot run under a tracer.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
printf 'key N\ntext EDITED\nkey Enter\nkey S\nkey x\nkey y\nkey Q\n' > "$work/edit"
printf 'key Space\nkey Q\n' > "$work/fresh"

editor() {  # editor SCRIPT [ARGUMENTS...]: the editor in the mods folder
  local script="$1"
  shift
  (cd "$tree/mods" && TRAXEL_INPUT="$script" timeout 60 "$@" < /dev/null > /dev/null 2>&1)
}
# Every entry below the tree with its kind, size and contents.
snapshot() {
  (cd "$tree" && find . ! -type f -printf '%p %y\n' | sort &&
     find . -type f -exec md5sum {} + | sort -k 2)
}

# The state before each killed run is what a fresh start leaves; the module as a whole save
# leaves it is the other state it may be in.
reset_tree
editor "$work/fresh" "$traxel" || fail "a fresh start failed"
snapshot > "$work/before"
cp -a "$tree" "$work/clean"
editor "$work/edit" "$traxel" song.mod || fail "the save failed"
saved=$(md5sum < "$tree/mods/song.mod")
[ "$saved" != "$(md5sum < "$demo")" ] || fail "the save did not change the module"
# The system calls of the file work, from the module's first open to the end, as KIND NUMBER
# (the Nth call of its kind since the start, as strace counts them for an injection).
rm -rf "$tree" && cp -a "$work/clean" "$tree"
kinds='openat,mkdir,mkdirat,linkat,write,writev,fchmod,close,unlink,unlinkat,rmdir,rename,fsync'
(cd "$tree/mods" && TRAXEL_INPUT="$work/edit" timeout 60 strace -f -qq -o "$work/calls" \
   -e trace="$kinds" "$traxel" song.mod < /dev/null > /dev/null 2>&1) || fail "the traced save failed"
# strace counts an injection's calls per process (and thread): only the editor's own are counted.
editor_pid=$(awk 'NR == 1 { print $1 }' "$work/calls")
awk -v pid="$editor_pid" '
  $1 != pid { next }
  { kind = $2; sub(/\(.*/, "", kind); count[kind]++ }
  !started && index($0, "song.mod\"") > 0 { started = 1 }
  started && / = [0-9]/ { print kind, count[kind] }' "$work/calls" > "$work/points"
points=$(wc -l < "$work/points")
[ "$points" -ge "$runs" ] || fail "only $points system calls to kill at"

killed=0
for ((run = 0; run < runs; ++run)); do
  read -r kind number < <(sed -n "$((1 + run * (points - 1) / (runs > 1 ? runs - 1 : 1)))p" "$work/points")
  rm -rf "$tree" && cp -a "$work/clean" "$tree"
  (cd "$tree/mods" && TRAXEL_INPUT="$work/edit" timeout 60 strace -f -qq -o "$work/trace" \
     -e trace="$kind" -e inject="$kind:signal=KILL:when=$number" \
     "$traxel" song.mod < /dev/null > /dev/null 2>&1) 2> /dev/null
  status=$?
  last=$(grep -v '+++' "$work/trace" | tail -1 | sed -E 's/^[0-9]+ +//' | cut -c1-100)
  if [ "$status" -ne 0 ]; then
    killed=$((killed + 1))
    echo "run $run: killed at $kind #$number: $last"
  else
    echo "run $run: not killed ($kind #$number was not reached)"
  fi
  editor "$work/fresh" "$traxel" || fail "run $run: the fresh start after the kill failed"
  module=$(md5sum < "$tree/mods/song.mod")
  [ "$module" = "$(md5sum < "$demo")" ] || [ "$module" = "$saved" ] ||
    fail "run $run ($kind #$number: $last): the module is neither the old one nor the new"
  cp "$demo" "$tree/mods/song.mod"  # either is right; compare the rest
  snapshot | diff "$work/before" - > "$work/diff" ||
    fail "run $run ($kind #$number: $last): the folders differ after a fresh start:
$(cat "$work/diff")"
done
echo "ok: $runs runs ($killed killed at $(cut -d' ' -f1 "$work/points" | sort -u | tr '\n' ' ')calls), each left the folders as they were"
