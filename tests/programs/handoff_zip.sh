#!/bin/bash
# Compression end to end with Debian's zip and unzip: loading SONG.ZIP unpacks SONG.MOD and
# loads it (deleted afterwards as a temporary copy, the archive stays); saving a module packs
# it into SONG.ZIP and the restarted editor has it loaded. A fake player proves each time that
# a song is in memory. An archive name full of shell characters reaches the archiver as one
# argument and never a shell. A long-named archive is asked for the member by its name in the
# archive, and that song is what loads; names beginning with "-" or holding wildcards ask for
# that member only. The user's own SONG.MOD beside an archive is never replaced.
traxel="$1"
[ -x "$traxel" ] || { echo "traxel not built"; exit 77; }
. "$(dirname "$0")/lib/modules.sh"
command -v zip > /dev/null && command -v unzip > /dev/null || { echo "zip/unzip not installed"; exit 77; }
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
echo "$*" >> "$PLAYER_LOG"
head -c 8 "$1" > "$PLAYER_LOG.title"
PLAYER
cat > bin/record <<'RECORD'
#!/bin/sh
for a in "$@"; do printf '%s\n' "$a"; done > "$PLAYER_LOG.args"
RECORD
chmod +x bin/player bin/record
ini() {
  printf '[SYSTEM]\nWAITONSTATUS=N\n[PATHS]\nMODS=M:\\\n[CONVEY]\n1P=player *\n'
  printf '[COMPRESSION]\nXZIP=%s\nAZIP=zip -q -j (C) (U)\n' "$1"
}
ini 'unzip -q -C (C) (U)' > home/TRAXEL.INI
write_module original.mod
(cd mods && cp ../original.mod song.mod && zip -q -j song.zip song.mod && rm song.mod)

# Loading the archive: unpack, restart on SONG.MOD, play it (convey), quit.
printf 'key 4\nkey Q\n' > script.txt
TRAXEL_INPUT=script.txt "$traxel" "$work/mods/song.zip" < /dev/null > out.txt || fail "extract run exits $?: $(cat out.txt)"
grep -q 'Decompressing File' out.txt || fail "no Decompressing File screen"
[ "$(cat player.log)" = "$work/mods/swapfile.mod" ] || fail "no song after unpacking: $(cat player.log) $(cat out.txt)"
[ -f mods/song.zip ] || fail "the archive is gone"
[ -f mods/song.mod ] && fail "the unpacked module was kept"
ls -A mods | grep -q traxel-unpack && fail "the private folder of the unpacking was left: $(ls -A mods)"
[ -f home/traxcont.bat ] && fail "the batch file is left"

# Saving packs: "S" on SONG.MOD, confirm the overwrite, then the restarted editor plays it.
rm -f player.log mods/song.zip mods/swapfile.mod
cp original.mod mods/song.mod
printf 'key S\nkey x\nkey Y\nkey 4\nkey Q\n' > script.txt
TRAXEL_INPUT=script.txt "$traxel" "$work/mods/song.mod" < /dev/null > out.txt || fail "pack run exits $?: $(cat out.txt)"
grep -q 'Compressing File' out.txt || fail "no Compressing File screen"
[ -f mods/song.zip ] || fail "no archive after saving"
unzip -l mods/song.zip | grep -q ' song.mod$' || fail "the archive does not hold song.mod: $(unzip -l mods/song.zip)"
[ "$(cat player.log)" = "$work/mods/swapfile.mod" ] || fail "no song after packing: $(cat player.log)"

# An edit of an unpacked song survives a convey: Quit asks, and Save packs the edit into the
# archive; the unpacked copy and the swap file are gone at the end.
rm -f player.log mods/swapfile.mod mods/song.mod
printf 'key N\ntext NEWNAME\nkey Enter\nkey 3\nkey Q\nkey 4\nkey Q\nkey N\nkey S\nkey x\nkey y\nkey Q\n' > script.txt
TRAXEL_INPUT=script.txt "$traxel" "$work/mods/song.zip" < /dev/null > out.txt || fail "edit run exits $?: $(cat out.txt)"
[ "$(unzip -p mods/song.zip song.mod | head -c 7)" = NEWNAME ] || fail "the archive lost the edit: $(unzip -l mods/song.zip)"
[ -e mods/song.mod ] && fail "the unpacked copy was kept"
[ -e mods/swapfile.mod ] && fail "the swap file of the unpacked song was kept"

# Saving with the archive's own entry selected packs the module into it, never over it.
rm -f mods/song.mod
(cd mods && zip -q -j other.zip ../original.mod)
cp original.mod mods/keep.mod
printf 'key Down\nkey S\nkey Q\n' > script.txt  # the song's KEEP.MOD first, then OTHER.ZIP
TRAXEL_INPUT=script.txt "$traxel" "$work/mods/keep.mod" < /dev/null > out.txt || fail "archive save exits $?: $(cat out.txt)"
rm -f mods/keep.mod
unzip -tq mods/other.zip > /dev/null || fail "module bytes went over the archive"
unzip -l mods/other.zip | grep -q ' other.mod$' || fail "the module was not packed into the archive: $(unzip -l mods/other.zip)"
[ -e mods/other.mod ] && fail "the packed module was kept beside the archive"

# An archive without SONG.MOD, next to the user's own SONG.MOD: nothing is unpacked, the
# editor says so and loads nothing stale (so Convey has no song to play), and the user's file
# is untouched.
rm -f player.log mods/other.zip
cp original.mod mods/song.mod
(cd mods && cp song.mod tune.mod && rm -f song.zip && zip -q -j song.zip tune.mod && rm tune.mod)
printf 'key x\nkey x\nkey 4\nkey Q\n' > script.txt  # the two boxes: unzip's status, nothing unpacked
TRAXEL_INPUT=script.txt "$traxel" "$work/mods/song.zip" < /dev/null > out.txt || fail "no-member run exits $?: $(cat out.txt)"
[ -s player.log ] && fail "the module that was there before was loaded: $(cat player.log)"
cmp -s mods/song.mod original.mod || fail "the user's SONG.MOD was changed"

# An archive with a long name holds the module under that name: it is asked for, unpacked,
# loaded (the player gets that song) and deleted at the end.
rm -f player.log mods/song.zip mods/song.mod mods/swapfile.mod
write_module "mods/My Song (v2).mod" "3d dance"  # writable: unzip gives the unpacked copy these rights
(cd mods && zip -q -j "My Song (v2).zip" "My Song (v2).mod" && rm "My Song (v2).mod")
printf 'key 4\nkey Q\n' > script.txt
TRAXEL_INPUT=script.txt "$traxel" "$work/mods/My Song (v2).zip" < /dev/null > out.txt || fail "long name run exits $?: $(cat out.txt)"
[ "$(cat player.log)" = "$work/mods/swapfile.mod" ] || fail "no song from the long-named archive: $(cat player.log) $(cat out.txt)"
[ "$(cat player.log.title)" = "3d dance" ] || fail "another song than the archive's was loaded"
[ -e "mods/My Song (v2).mod" ] && fail "the unpacked long-named module was kept"
[ -f "mods/My Song (v2).zip" ] || fail "the long-named archive is gone"

# An archive beside the user's own SONG.MOD, with an archiver told to replace files: it unpacks
# into a private folder, so the user's file stays as it was; the archive's song is not put over
# it, the editor says so and loads nothing, and no private folder is left.
rm -f player.log player.log.title mods/swapfile.mod
write_module mods/song.mod "3d dance"
(cd mods && zip -q -j song.zip song.mod && cp ../original.mod song.mod)
ini 'unzip -o -q -C (C) (U)' > home/TRAXEL.INI
printf 'key x\nkey 4\nkey Q\n' > script.txt  # the box: not replaced
TRAXEL_INPUT=script.txt "$traxel" "$work/mods/song.zip" < /dev/null > out.txt || fail "beside run exits $?: $(cat out.txt)"
cmp -s mods/song.mod original.mod || fail "the user's SONG.MOD was replaced"
[ -s player.log ] && fail "a song was loaded over the user's file: $(cat player.log)"
ls -A mods | grep -q traxel-unpack && fail "the private folder was left: $(ls -A mods)"

# An archive whose name begins with "-": no argument the archiver gets is read as an option, so
# the member is unpacked and loaded, and no folder is made of the rest of its name.
rm -f player.log player.log.title mods/swapfile.mod mods/song.mod
write_module "mods/-d x.mod" "dash"
(cd mods && zip -q -j "./-d x.zip" "./-d x.mod" && rm "./-d x.mod")
printf 'key 4\nkey Q\n' > script.txt
TRAXEL_INPUT=script.txt "$traxel" "$work/mods/-d x.zip" < /dev/null > out.txt || fail "dash name run exits $?: $(cat out.txt)"
[ "$(cat player.log.title)" = dash ] || fail "the song of the archive named -d x.zip was not loaded: $(cat player.log) $(cat out.txt)"
[ -e "mods/ x.mod" ] && fail "the archiver read the member as its -d option"
[ -e "mods/-d x.mod" ] && fail "the unpacked module of -d x.zip was kept"
[ -f "mods/-d x.zip" ] || fail "the archive -d x.zip is gone"

# "song.MOD.zip" holds "song.MOD" itself, which is unpacked, loaded and deleted at the end. Each
# save packs the edit back into song.MOD.zip, also the one after the restart of the first.
rm -f player.log player.log.title mods/swapfile.mod
cp mods/song.zip song.zip.before
write_module mods/song.MOD "upper ok"
(cd mods && zip -q -j song.MOD.zip song.MOD && rm song.MOD)
printf 'key 4\nkey N\ntext EDITED\nkey Enter\nkey S\nkey x\nkey y\nkey N\ntext AGAIN\nkey Enter\nkey S\nkey x\nkey y\nkey Q\n' > script.txt
TRAXEL_INPUT=script.txt "$traxel" "$work/mods/song.MOD.zip" < /dev/null > out.txt || fail "song.MOD.zip run exits $?: $(cat out.txt)"
[ "$(cat player.log.title)" = "upper ok" ] || fail "the song of song.MOD.zip was not loaded: $(cat player.log) $(cat out.txt)"
[ "$(unzip -p mods/song.MOD.zip song.MOD | head -c 5)" = AGAIN ] || fail "song.MOD.zip lost the edits: $(unzip -l mods/song.MOD.zip)"
cmp -s mods/song.zip song.zip.before || fail "the edit was packed into song.zip"
[ -e mods/song.MOD ] && fail "the unpacked module of song.MOD.zip was kept"
rm -f mods/song.MOD.zip

# Wildcards in an archive name match only themselves: "hat[2].zip" unpacks and loads its own
# "hat[2].mod" and not "hat2.mod", which it holds too.
rm -f player.log player.log.title mods/swapfile.mod
write_module "mods/hat[2].mod" "hat song"
write_module mods/hat2.mod "other"
(cd mods && zip -q -j "hat[2].zip" "hat[2].mod" hat2.mod && rm "hat[2].mod" hat2.mod)
printf 'key 4\nkey Q\n' > script.txt
TRAXEL_INPUT=script.txt "$traxel" "$work/mods/hat[2].zip" < /dev/null > out.txt || fail "wildcard name run exits $?: $(cat out.txt)"
[ "$(cat player.log.title)" = "hat song" ] || fail "the song of hat[2].zip was not loaded: $(cat player.log) $(cat out.txt)"
[ -e mods/hat2.mod ] && fail "another member that the name's wildcards match was unpacked"
[ -e "mods/hat[2].mod" ] && fail "the unpacked module of hat[2].zip was kept"
rm -f "mods/hat[2].zip"

# Shell characters in an archive name: one argument, no shell.
rm -f player.log
name="a\$(touch PWNED);b&c'd.zip"
cp mods/song.zip "mods/$name"
ini 'record (C) (U)' > home/TRAXEL.INI
printf 'key x\nkey Q\n' > script.txt
TRAXEL_INPUT=script.txt "$traxel" "$work/mods/$name" < /dev/null > out.txt || fail "odd name run exits $?"
[ "$(head -n 1 player.log.args)" = "$work/mods/$name" ] || fail "archive argument: $(cat player.log.args)"
[ "$(sed -n 2p player.log.args)" = "a\$(touch PWNED);b&c'd.mod" ] || fail "member argument: $(cat player.log.args)"
[ "$(wc -l < player.log.args)" = 2 ] || fail "not two arguments: $(cat player.log.args)"
[ -e PWNED ] || [ -e mods/PWNED ] || [ -e home/PWNED ] && fail "a shell ran the command"
[ -f "mods/$name" ] || fail "the archive with the odd name is gone"
exit 0
