#!/bin/bash
# Two editors in different PID namespaces share a program folder and have the same PID. Each
# keeps a record of its own: the second one, killed in its load, has its files removed by the
# next start in its namespace, while the first one, still running, keeps all of its files and
# removes them itself when it ends.
if [ "$1" = --editor ]; then  # inside a new PID namespace: --editor NAME TRAXEL WORK
  name="$2" traxel="$3" work="$4"
  cd "$work/$name" || exit 1
  # Its first screen is drawn once the song is loaded: the shot tells the test so.
  printf 'shot %s\nwait 60000\nkey Q\n' "$work/$name-loaded.png" > "$work/$name-wait"
  TRAXEL_INPUT="$work/$name-wait" "$traxel" song.mod < /dev/null > /dev/null 2>&1 &
  editor=$!
  if [ "$name" = first ]; then  # runs until the other one is done, then is told to end
    until [ -e "$work/second-done" ]; do sleep 0.1; done
    kill -TERM "$editor"
    wait "$editor"
    exit 0
  fi
  # Killed in its load, once it has sample files of its own (recorded before they are made).
  until [ "$(ls "$work/$name/samples" | wc -l)" -gt 2 ]; do sleep 0.01; done
  kill -KILL "$editor"
  wait "$editor" 2> /dev/null
  ls -A "$work/config" > "$work/records"
  TRAXEL_INPUT="$work/fresh" "$traxel" < /dev/null > /dev/null 2>&1  # the next start here
  exit $?
fi

traxel="$1"
[ -x "$traxel" ] || { echo "traxel not built"; exit 77; }
traxel=$(realpath "$traxel")
. "$(dirname "$0")/lib/modules.sh"
namespace=(unshare --pid --fork --mount-proc)
"${namespace[@]}" true 2> /dev/null || namespace=(unshare --user --map-root-user --pid --fork --mount-proc)
"${namespace[@]}" true 2> /dev/null ||
  { echo "skipped: no second PID namespace can be made here (unshare --pid --fork)"; exit 77; }

work=$(mktemp -d)
trap 'touch "$work/second-done"; wait; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
mkdir -p "$work/config" "$work/home"
printf '[PATHS]\nSAMPLES=SAMPLES\n' > "$work/config/TRAXEL.INI"
for name in first second; do
  mkdir -p "$work/$name/samples"
  write_module "$work/$name/song.mod"
  echo "the user's" > "$work/$name/samples/notes.txt"
done
printf 'key Space\nkey Q\n' > "$work/fresh"
export TRAXEL_HOME="$work/config" HOME="$work/home" TRAXEL_VIDEO=headless
unset TRAXEL_DRIVES TRAXEL_SCREENSHOT TRAXEL_INPUT
listing() { ls -A "$work/$1/samples" | tr '\n' ' '; }

timeout 60 "${namespace[@]}" bash "$(realpath "$0")" --editor first "$traxel" "$work" &
first=$!
until [ -e "$work/first-loaded.png" ]; do
  kill -0 "$first" 2> /dev/null || fail "the first editor ended before its song was loaded"
  sleep 0.05
done
loaded="$(listing first)"
[ "$loaded" != "notes.txt " ] || fail "the first editor extracted no sample files"

timeout 60 "${namespace[@]}" bash "$(realpath "$0")" --editor second "$traxel" "$work" ||
  fail "the second namespace's editors failed"
records=$(grep -c '^\.traxel-owned-' "$work/records")
[ "$records" -eq 2 ] || fail "the two editors shared one record: $(cat "$work/records")"
[ "$(listing second)" = "notes.txt " ] ||
  fail "the next start in the killed editor's namespace left its files: $(listing second)"
[ "$(listing first)" = "$loaded" ] || fail "the running editor lost files: $(listing first)"

touch "$work/second-done"
wait "$first" || fail "the first editor did not end well"
[ "$(listing first)" = "notes.txt " ] || fail "the first editor left files: $(listing first)"
left=$(ls -A "$work/config" | grep '^\.traxel-owned-')
[ -z "$left" ] || fail "records were left: $left"
echo "ok"
