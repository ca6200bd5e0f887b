#!/bin/bash
# An archive in a folder the user cannot write (a CD, a read-only share): nothing can be
# unpacked beside it, and the editor says so and loads nothing, instead of reading the archive
# itself as a module (the words are checked in HandOffRun.AnArchiveInAFolderThatCannotBeWritten...).
# Run as root, the editor runs as "nobody", for whom the folder's mode counts.
traxel="$1"
[ -x "$traxel" ] || { echo "traxel not built"; exit 77; }
. "$(dirname "$0")/lib/modules.sh"
command -v zip > /dev/null && command -v unzip > /dev/null || { echo "zip/unzip not installed"; exit 77; }
as_user=()
if [ "$(id -u)" = 0 ]; then
  command -v setpriv > /dev/null || { echo "running as root without setpriv: the folder's mode would not count"; exit 77; }
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
mkdir -p "$work/home" "$work/mods"
cd "$work" || exit 1
printf '[SYSTEM]\nWAITONSTATUS=N\n[PATHS]\nMODS=M:\\\n[COMPRESSION]\nXZIP=unzip -q -C (C) (U)\nAZIP=zip -q -j (C) (U)\n' > home/TRAXEL.INI
write_module song.mod
(cd mods && zip -q -j song.zip ../song.mod)
printf 'key x\nkey x\nkey Q\n' > script.txt  # Load Failed, the box that says why, Quit
chmod 755 "$work" && chmod 555 mods
[ "$(id -u)" = 0 ] && chown -R 65534:65534 home script.txt
TRAXEL_HOME="$work/home" TRAXEL_VIDEO=headless TRAXEL_DRIVES="M=$work/mods" TRAXEL_TERMINAL=none \
  TRAXEL_INPUT=script.txt "${as_user[@]}" "$traxel" "$work/mods/song.zip" < /dev/null > out.txt 2>&1 ||
  fail "the run exits $?: $(cat out.txt)"
[ "$(ls -A mods)" = song.zip ] || fail "the folder changed: $(ls -A mods)"
echo PASS
