#!/bin/bash
# An archive's member that is not a plain file, with Debian's zip and unzip: a member that is
# a link to the user's BEST.MOD is not loaded, so a save afterwards leaves BEST.MOD byte for
# byte as it was, and the link is gone (under a long name too); a member that is a link to a folder leaves nothing
# after Quit, and the folder stays.
traxel="$1"
[ -x "$traxel" ] || { echo "traxel not built"; exit 77; }
. "$(dirname "$0")/lib/modules.sh"
command -v zip > /dev/null && command -v unzip > /dev/null || { echo "zip/unzip not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TRAXEL_HOME="$work/home" TRAXEL_VIDEO=headless TRAXEL_DRIVES="M=$work/mods"
unset TRAXEL_INPUT TRAXEL_MEMORY TRAXEL_SCREENSHOT
export TRAXEL_TERMINAL=none
fail() { echo "FAIL: $*"; exit 1; }
mkdir -p "$work/home" "$work/mods/samples"
cd "$work" || exit 1
printf '[SYSTEM]\nWAITONSTATUS=N\n[PATHS]\nMODS=M:\\\n[COMPRESSION]\nXZIP=unzip -q -C (C) (U)\nAZIP=zip -q -j (C) (U)\n' > home/TRAXEL.INI
write_module mods/best.mod "best"
cp mods/best.mod best.original
(cd mods && ln -s best.mod cool.mod && zip -q --symlinks cool.zip cool.mod && rm cool.mod)
(cd mods && ln -s best.mod "cool song.mod" && zip -q --symlinks "cool song.zip" "cool song.mod" && rm "cool song.mod")
(cd mods && ln -s samples dir.mod && zip -q --symlinks dir.zip dir.mod && rm dir.mod)

# Load COOL.ZIP, save (S, confirm; the first key closes the note when there is one) and quit.
printf 'key S\nkey x\nkey Y\nkey Q\nkey N\n' > script.txt
TRAXEL_INPUT=script.txt timeout 60 "$traxel" "$work/mods/cool.zip" < /dev/null > out.txt 2>&1 || fail "link run exits $?: $(cat out.txt)"
cmp -s mods/best.mod best.original || fail "the link's target was written: $(ls mods)"
[ -e mods/best.zip ] && fail "the link's target was packed"
[ -e mods/cool.mod ] || [ -L mods/cool.mod ] && fail "the unpacked link was left"
# The same under a long name, which is not there until the archiver writes it.
TRAXEL_INPUT=script.txt timeout 60 "$traxel" "$work/mods/cool song.zip" < /dev/null > out.txt 2>&1 || fail "long link run exits $?: $(cat out.txt)"
cmp -s mods/best.mod best.original || fail "the long-named link's target was written: $(ls mods)"
[ -e mods/best.zip ] && fail "the long-named link's target was packed"
[ -L "mods/cool song.mod" ] && fail "the unpacked long-named link was left"

printf 'key x\nkey Q\nkey N\n' > script.txt
TRAXEL_INPUT=script.txt timeout 60 "$traxel" "$work/mods/dir.zip" < /dev/null > out.txt 2>&1 || fail "folder link run exits $?: $(cat out.txt)"
[ -e mods/dir.mod ] || [ -L mods/dir.mod ] && fail "the unpacked folder link was left"
[ -d mods/samples ] || fail "the folder the link pointed to is gone"
[ "$(ls mods | sort | tr '\n' ' ')" = "best.mod cool song.zip cool.zip dir.zip samples " ] || fail "strays: $(ls -a mods)"
exit 0
