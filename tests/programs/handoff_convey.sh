#!/bin/bash
# Convey end to end with a fake player that records its working directory and arguments: the
# swap file is saved in the MODS directory, the player runs once on its host path, the editor
# comes back with the song loaded (a second convey plays it again), and a normal quit deletes
# the batch file, and the swap file too when the song came as a temporary copy ("/D").
traxel="$1"
[ -x "$traxel" ] || { echo "traxel not built"; exit 77; }
. "$(dirname "$0")/lib/modules.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TRAXEL_HOME="$work/home" TRAXEL_VIDEO=headless TRAXEL_DRIVES="M=$work/mods"
export PLAYER_LOG="$work/player.log" PATH="$work/bin:$PATH"
unset TRAXEL_INPUT TRAXEL_MEMORY
export TRAXEL_TERMINAL=none  # players write to the log, never into a window of this desktop
fail() { echo "FAIL: $*"; exit 1; }
mkdir -p "$work/home" "$work/mods" "$work/bin"
cd "$work" || exit 1

cat > bin/player <<'PLAYER'
#!/bin/sh
echo "cwd=$PWD args=$*" >> "$PLAYER_LOG"
PLAYER
chmod +x bin/player
# The command is looked up on PATH whatever its case.
printf '[SYSTEM]\nWAITONSTATUS=N\n[PATHS]\nMODS=M:\\\n[CONVEY]\n1P=PLAYER *\n' > home/TRAXEL.INI
write_module mods/song.mod

# Convey, convey again from the restarted editor, then quit.
printf 'key 4\nkey 4\nkey Q\n' > script.txt
TRAXEL_INPUT=script.txt "$traxel" "$work/mods/song.mod" < /dev/null > out.txt || fail "run exits $?: $(cat out.txt)"
expected="cwd=$work/mods args=$work/mods/swapfile.mod"
[ "$(cat player.log)" = "$expected"$'\n'"$expected" ] || fail "player calls: $(cat player.log)"
[ "$(grep -c 'Thank you,' out.txt)" = 1 ] || fail "closing message not shown once: $(cat out.txt)"
[ -f home/traxcont.bat ] && fail "the batch file is left after a normal quit"
[ -f mods/swapfile.mod ] || fail "the swap file of a song that was no temporary copy is gone"
[ -f mods/song.mod ] || fail "the user's module is gone"

# An unsaved song stays unsaved across a convey, on the entry the user had selected: Quit
# asks, and Save writes ZSONG.MOD (the third entry, after SWAPFILE.MOD), not the first.
cp mods/song.mod mods/zsong.mod
cp mods/song.mod song.before
printf 'key N\ntext NEWNAME\nkey Enter\nkey 3\nkey Q\nkey Down\nkey Down\nkey 4\nkey Q\nkey N\nkey S\nkey x\nkey y\nkey Q\n' > script.txt
TRAXEL_INPUT=script.txt "$traxel" "$work/mods/zsong.mod" < /dev/null > out.txt || fail "unsaved run exits $?: $(cat out.txt)"
[ "$(head -c 7 mods/zsong.mod)" = NEWNAME ] || fail "the edit did not come back for Save to write it"
cmp -s mods/song.mod song.before || fail "the first entry was saved over instead"

# What was copied is still on the clipboard after a convey: pattern 0 copied before it and
# pasted over pattern 1 after it reaches the swap file that the next convey saves.
pattern() { tail -c +$((1085 + 1024 * $2)) "$1" | head -c 1024; }
printf 'key 2\nkey Ctrl+C\nkey Q\nkey 4\nkey 2\nkey ;\nkey Ctrl+V\nkey Q\nkey 4\nkey Q\nkey y\n' > script.txt
TRAXEL_INPUT=script.txt "$traxel" "$work/mods/song.mod" < /dev/null > out.txt || fail "clipboard run exits $?: $(cat out.txt)"
pattern mods/song.mod 0 > p0
pattern mods/swapfile.mod 1 > p1
cmp -s p0 p1 || fail "the clipboard did not outlast the convey"
pattern mods/song.mod 1 | cmp -s p0 - && fail "the test's patterns 0 and 1 are alike"

# Two editors with one program directory: while one's player plays, the other's Convey is
# refused and plays nothing; the first comes back with its own song.
cat > bin/waitplayer <<'PLAYER'
#!/bin/sh
echo "waiting $*" >> "$PLAYER_LOG"
for _ in $(seq 1 100); do [ -e "$PLAYER_LOG.go" ] && break; sleep 0.1; done
PLAYER
chmod +x bin/waitplayer
rm -f player.log player.log.go
printf '[SYSTEM]\nWAITONSTATUS=N\n[PATHS]\nMODS=M:\\\n[CONVEY]\n1P=waitplayer *\n' > home/TRAXEL.INI
printf 'key 4\nkey Q\n' > first.txt
TRAXEL_INPUT=first.txt "$traxel" "$work/mods/song.mod" < /dev/null > first.out &
first=$!
for _ in $(seq 1 100); do [ -s player.log ] && break; sleep 0.1; done
[ -s player.log ] || fail "the first editor's player never started"
printf 'key 4\nkey x\nkey Q\n' > second.txt
TRAXEL_INPUT=second.txt "$traxel" "$work/mods/zsong.mod" < /dev/null > second.out || fail "second editor exits $?"
touch player.log.go
wait "$first" || fail "the first editor exits $?: $(cat first.out)"
[ "$(grep -c waiting player.log)" = 1 ] || fail "the refused convey played: $(cat player.log)"
[ -f home/traxcont.bat ] && fail "a batch file is left"

# Two editors with program directories of their own and one MODS directory share the swap
# file: while the first one's player plays, the second one's Convey is refused, and the first
# comes back with its own song.
write_module mods/first.mod FIRSTSONG
write_module mods/second.mod SECONDSONG
mkdir -p home2
cp home/TRAXEL.INI home2/TRAXEL.INI
rm -f player.log player.log.go
TRAXEL_INPUT=first.txt "$traxel" "$work/mods/first.mod" < /dev/null > first.out &
first=$!
for _ in $(seq 1 100); do [ -s player.log ] && break; sleep 0.1; done
[ -s player.log ] || fail "the first editor's player never started"
TRAXEL_HOME="$work/home2" TRAXEL_INPUT=second.txt "$traxel" "$work/mods/second.mod" < /dev/null > second.out \
  || fail "the editor of the other program directory exits $?"
touch player.log.go
wait "$first" || fail "the first editor exits $?: $(cat first.out)"
[ "$(grep -c waiting player.log)" = 1 ] || fail "the convey through the shared swap file played: $(cat player.log)"
[ "$(head -c 9 mods/swapfile.mod)" = FIRSTSONG ] || fail "the first editor came back with $(head -c 20 mods/swapfile.mod)"
rm mods/first.mod mods/second.mod
printf '[SYSTEM]\nWAITONSTATUS=N\n[PATHS]\nMODS=M:\\\n[CONVEY]\n1P=PLAYER *\n' > home/TRAXEL.INI

# A temporary copy: convey keeps it for Save and passes "/D" on; both go at the end.
rm -f player.log mods/swapfile.mod
cp mods/song.mod mods/copy.mod
printf 'key 4\nkey Q\n' > script.txt
TRAXEL_INPUT=script.txt "$traxel" /D "/L:$work/mods/copy.mod" < /dev/null > out.txt || fail "/D run exits $?"
[ "$(cat player.log)" = "$expected" ] || fail "player calls with /D: $(cat player.log)"
[ -f mods/copy.mod ] && fail "the temporary copy was kept"
[ -f mods/swapfile.mod ] && fail "the swap file of a temporary copy was kept"
[ -f home/traxcont.bat ] && fail "the batch file is left after the /D run"

# A player that cannot be found: the batch goes on and the editor comes back.
printf '[SYSTEM]\nWAITONSTATUS=N\n[PATHS]\nMODS=M:\\\n[CONVEY]\n1P=NOSUCHPLAYER *\n' > home/TRAXEL.INI
printf 'key 4\nkey x\nkey Q\n' > script.txt  # x closes the box that names the missing player
TRAXEL_INPUT=script.txt "$traxel" "$work/mods/song.mod" < /dev/null > out.txt || fail "missing player run exits $?"
grep -q '^Bad command or file name$' out.txt || fail "no Bad command message: $(cat out.txt)"
grep -q 'Thank you,' out.txt || fail "the editor did not come back after a missing player"

# A relative MODS path is the folder below the one the editor started in, for the save and
# for the player alike; "/O" reads ./TRAXEL.INI in the restarted editor too and leaves no
# batch file behind.
rm -f player.log
mkdir -p plain/music
printf '[SYSTEM]\nWAITONSTATUS=N\n[PATHS]\nMODS=music\n[CONVEY]\n1P=player *\n' > plain/TRAXEL.INI
cp mods/song.mod plain/music/song.mod
printf 'key 4\nkey 4\nkey Q\n' > script.txt
(cd plain && TRAXEL_INPUT=../script.txt "$traxel" /O "$work/plain/music/song.mod" < /dev/null > ../out.txt) \
  || fail "/O run exits $?: $(cat out.txt)"
expected="cwd=$work/plain/music args=$work/plain/music/swapfile.mod"
[ "$(cat player.log)" = "$expected"$'\n'"$expected" ] || fail "player calls with /O: $(cat player.log) $(cat out.txt)"
[ -e plain/traxcont.bat ] && fail "/O left its batch file"
[ -e home/traxcont.bat ] && fail "the restarted editor wrote into the home program directory"

# SIGTERM while the player plays ends the player too, and the editor with the signal.
cat > bin/longplayer <<'PLAYER'
#!/bin/sh
echo $$ > "$PLAYER_LOG.pid"
exec sleep 30
PLAYER
chmod +x bin/longplayer
rm -f player.log.pid
printf '[SYSTEM]\nWAITONSTATUS=N\n[PATHS]\nMODS=M:\\\n[CONVEY]\n1P=longplayer *\n' > home/TRAXEL.INI
printf 'key 4\nkey Q\n' > script.txt
TRAXEL_INPUT=script.txt "$traxel" "$work/mods/song.mod" < /dev/null > out.txt &
editor=$!
for _ in $(seq 1 100); do [ -s player.log.pid ] && break; sleep 0.1; done
[ -s player.log.pid ] || fail "the long player never started"
kill -TERM "$editor"
wait "$editor"
code=$?
[ "$code" = 143 ] || fail "the editor killed while the player ran exits $code"
sleep 0.2
kill -0 "$(cat player.log.pid)" 2> /dev/null && { kill "$(cat player.log.pid)"; fail "the player kept playing"; }
exit 0
