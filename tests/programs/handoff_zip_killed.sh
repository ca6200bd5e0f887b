#!/bin/bash
# A run killed (a crash, a power cut) while it has an archive's song loaded: its unpacked copy
# beside the archive is the run's own while unchanged, so the next start removes it and the
# archive opens again; a copy a save wrote the user's work into stays.
traxel="$1"
[ -x "$traxel" ] || { echo "traxel not built"; exit 77; }
. "$(dirname "$0")/lib/modules.sh"
command -v zip > /dev/null && command -v unzip > /dev/null || { echo "zip/unzip not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TRAXEL_HOME="$work/home" TRAXEL_VIDEO=headless TRAXEL_DRIVES="M=$work/mods" TRAXEL_TERMINAL=none
export PLAYER_LOG="$work/player.log" PATH="$work/bin:$PATH"
unset TRAXEL_INPUT TRAXEL_MEMORY
fail() { echo "FAIL: $*"; exit 1; }
mkdir -p "$work/home" "$work/mods" "$work/bin"
cd "$work" || exit 1
printf '#!/bin/sh\necho "$*" >> "$PLAYER_LOG"\nhead -c 8 "$1" > "$PLAYER_LOG.title"\n' > bin/player
chmod +x bin/player
printf '[SYSTEM]\nWAITONSTATUS=N\n[PATHS]\nMODS=M:\\\n[CONVEY]\n1P=player *\n[COMPRESSION]\nXZIP=unzip -q -C (C) (U)\nAZIP=zip -q -j (C) (U)\n' > home/TRAXEL.INI
write_module mods/song.mod ARCHIVED
(cd mods && zip -q -j song.zip song.mod && rm song.mod)
cp mods/song.zip song.zip.before

# run_killed KEYS READY: the editor on song.zip with the keys, then a long wait; killed once
# the shell test READY holds (or after 10 s), then a fresh start and quit.
run_killed() {
  cp song.zip.before mods/song.zip
  printf '%bwait 20000\n' "$1" > script.txt
  TRAXEL_INPUT=script.txt "$traxel" "$work/mods/song.zip" < /dev/null > out.txt 2>&1 &
  local pid=$! tries=0
  until eval "$2" || [ $tries -ge 100 ]; do sleep 0.1; tries=$((tries + 1)); done
  sleep 0.3
  kill -KILL $pid; wait $pid 2> /dev/null
  [ -e mods/song.mod ] || fail "no unpacked copy while loaded ($3): $(ls -A mods) $(tr -s ' ' < out.txt | tail -c 300)"
  printf 'key Q\n' > quit.txt
  (cd home && TRAXEL_INPUT=../quit.txt "$traxel" < /dev/null > /dev/null 2>&1) || fail "the fresh start failed ($3)"
}
loaded() { [ -e mods/song.mod ] && ls -A mods | grep -q traxel-files; }

# Killed with the unpacked song loaded, and killed after a Convey that kept the copy for Save.
for keys in '' 'key 4\n'; do
  rm -f player.log
  run_killed "$keys" "loaded && { [ -z '$keys' ] || [ -e player.log ]; }" "keys '$keys'"
  [ -e mods/song.mod ] && fail "the killed run's unchanged copy stays ($keys): $(ls -A mods)"
  ls -A mods | grep -q traxel- && fail "hidden entries stay ($keys): $(ls -A mods)"
done
# The archive opens again.
rm -f player.log player.log.title mods/swapfile.mod
printf 'key 4\nkey Q\n' > script.txt
TRAXEL_INPUT=script.txt "$traxel" "$work/mods/song.zip" < /dev/null > out.txt 2>&1 || fail "reopening exits $?"
[ "$(cat player.log.title)" = ARCHIVED ] || fail "the archive did not open again: $(tr -s ' ' < out.txt | tail -c 300)"

# Saved (and packed) before the kill: the copy holds the user's work and stays.
run_killed 'key N\ntext EDITED\nkey Enter\nkey S\nkey x\nkey y\n' \
  '[ "$(unzip -p mods/song.zip song.mod 2> /dev/null | head -c 6)" = EDITED ] && [ ! -e home/traxcont.bat ]' saved
[ "$(head -c 6 mods/song.mod 2> /dev/null)" = EDITED ] || fail "the saved copy was removed: $(ls -A mods)"
echo PASS
