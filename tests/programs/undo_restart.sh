#!/bin/bash
# The undo history outlives the editor's restart: after a Convey, and after saves that pack the
# module into an archive (each one a restart on the saved module), Ctrl+Z gives back the bytes
# saved before the edit and Ctrl+Y those saved after it, on the demo song.
# The file that carried the history across is gone afterwards; a swap file changed by the
# player brings no history back.
traxel="$1"
[ -x "$traxel" ] || { echo "traxel not built"; exit 77; }
. "$(dirname "$0")/lib/modules.sh"
module="$demo_song"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TRAXEL_HOME="$work/home" TRAXEL_VIDEO=headless TRAXEL_DRIVES="M=$work/mods"
export PLAYER_LOG="$work/player.log" PACKS="$work/packs" PATH="$work/bin:$PATH"
unset TRAXEL_INPUT TRAXEL_MEMORY
export TRAXEL_TERMINAL=none
fail() { echo "FAIL: $*"; exit 1; }
mkdir -p "$work/home" "$work/mods" "$work/bin" "$work/packs"
cd "$work" || exit 1
cat > bin/player <<'PLAYER'
#!/bin/sh
echo "$*" >> "$PLAYER_LOG"
PLAYER
# An archiver that keeps a copy of every module it packs, numbered from 0.
cat > bin/pack <<'PACK'
#!/bin/sh
n=$(ls "$PACKS" | wc -l)
cp "$2" "$1" && cp "$2" "$PACKS/$n.mod"
PACK
chmod +x bin/player bin/pack
fresh() { rm -rf mods/* packs/*; cp "$module" mods/song.mod; chmod u+w mods/song.mod; }
edit='key 2\nkey Alt+V\ntext 20\nkey Enter\nkey Q\n'
leftovers() { ls home | grep -i '^uh.*\.\$\$\$$'; }

# Convey between the edit and its undo: saves under new names (past the path, no overwrite,
# rename).
printf '[SYSTEM]\nWAITONSTATUS=N\n[PATHS]\nMODS=M:\\\n[CONVEY]\n1P=player *\n' > home/TRAXEL.INI
fresh
save_as() { printf 'key S\nkey x\nkey n\nkey r\ntext %s\nkey Enter\n' "$1"; }
{ save_as BASE; printf "$edit"; save_as EDITED; printf 'key 4\nkey Ctrl+Z\n'; save_as UNDONE
  printf 'key Ctrl+Y\n'; save_as REDONE; printf 'key Q\n'; } > script.txt
TRAXEL_INPUT=script.txt "$traxel" "$work/mods/song.mod" < /dev/null > out.txt 2>&1 || fail "convey run exits $?: $(cat out.txt)"
[ -s player.log ] || fail "the player never ran"
cmp -s mods/base.mod mods/edited.mod && fail "the edit changed nothing"
cmp -s mods/base.mod mods/undone.mod || fail "the undo after the convey is not the song before the edit"
cmp -s mods/edited.mod mods/redone.mod || fail "the redo after the convey is not the edited song"
[ -z "$(leftovers)" ] || fail "left in the program directory: $(leftovers)"

# A player that changes the swap file: the history does not fit the song that comes back, so it
# starts afresh (a message box says so) and Ctrl+Z takes nothing back.
cat > bin/player <<'PLAYER'
#!/bin/sh
printf X | dd of="$1" bs=1 count=1 conv=notrunc 2> /dev/null
PLAYER
fresh
{ printf "$edit"; save_as EDITED; printf 'key 4\nkey x\nkey Ctrl+Z\n'; save_as UNDONE; printf 'key Q\n'; } > script.txt
TRAXEL_INPUT=script.txt "$traxel" "$work/mods/song.mod" < /dev/null > out.txt 2>&1 || fail "changed-swap run exits $?: $(cat out.txt)"
[ "$(head -c 1 mods/undone.mod)" = X ] || fail "the song that came back is not the one the player left"
cmp -s <(tail -c +2 mods/edited.mod) <(tail -c +2 mods/undone.mod) || fail "an undo changed the song that came back"
[ -z "$(leftovers)" ] || fail "left in the program directory: $(leftovers)"

# Every save packs and restarts: saved as loaded, edited, undone, redone.
printf '[SYSTEM]\nWAITONSTATUS=N\n[PATHS]\nMODS=M:\\\n[COMPRESSION]\nAZIP=pack (C) (U)\n' > home/TRAXEL.INI
fresh
save='key S\nkey x\nkey y\n'
printf "$save$edit${save}key Ctrl+Z\n${save}key Ctrl+Y\n${save}key Q\n" > script.txt
TRAXEL_INPUT=script.txt "$traxel" "$work/mods/song.mod" < /dev/null > out.txt 2>&1 || fail "packing run exits $?: $(cat out.txt)"
[ -f packs/3.mod ] || fail "not four packed saves: $(ls packs)"
cmp -s packs/0.mod packs/1.mod && fail "the packed edit changed nothing"
cmp -s packs/0.mod packs/2.mod || fail "the undo after packing is not the song before the edit"
cmp -s packs/1.mod packs/3.mod || fail "the redo after packing is not the edited song"
[ -z "$(leftovers)" ] || fail "left in the program directory: $(leftovers)"
echo "PASS"
