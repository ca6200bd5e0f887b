#!/bin/bash
# An editor killed outright while its archiver unpacks (the archiver hangs) leaves its private
# unpack folder, with all the archiver wrote there; the next start removes it and nothing else:
# not what links in it lead to, and not the folder of an editor that is still unpacking.
# An editor ended by SIGTERM meanwhile leaves nothing either.
traxel="$1"
[ -x "$traxel" ] || { echo "traxel not built"; exit 77; }
traxel=$(realpath "$traxel")
. "$(dirname "$0")/lib/modules.sh"
work=$(mktemp -d)
pids=()
trap 'kill -KILL "${pids[@]}" 2> /dev/null; rm -rf "$work"' EXIT
export TRAXEL_HOME="$work/home" TRAXEL_VIDEO=headless TRAXEL_DRIVES="M=$work/mods"
export PATH="$work/bin:$PATH" TRAXEL_TERMINAL=none
unset TRAXEL_INPUT TRAXEL_MEMORY
fail() { echo "FAIL: $*"; exit 1; }
mkdir -p "$work/home" "$work/mods/folder" "$work/bin"
cd "$work" || exit 1
# The archiver writes the member, more than the member and links out of its folder, says where
# it is, and hangs.
cat > bin/unpack <<'ARCHIVER'
#!/bin/sh
echo "M.K." > "$(basename "$1" .zip).mod"
mkdir -p deep/er && echo data > deep/er/file && chmod 500 deep/er
ln -s ../best.mod best.mod && ln -s ../folder folder
echo "$$" > "$1.ready"
exec sleep 30
ARCHIVER
chmod +x bin/unpack
printf '[SYSTEM]\nWAITONSTATUS=N\n[PATHS]\nMODS=M:\\\n[COMPRESSION]\nXZIP=unpack (C) (U)\n' > home/TRAXEL.INI
write_module mods/best.mod
echo "the user's" > mods/folder/notes.txt
touch mods/one.zip
snapshot() { (cd mods && find . -path './.traxel-unpack-*' -prune -o -printf '%p %y %s\n' | sort); }
snapshot > before

# unpacking ARCHIVE: starts an editor on it and waits until its archiver hangs.
unpacking() {
  "$traxel" "$work/mods/$1" < /dev/null > "$work/out.txt" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do [ -s "mods/$1.ready" ] && return; sleep 0.1; done
  fail "the archiver of $1 did not run: $(cat out.txt)"
}
folders() { ls -A mods | grep -c '^\.traxel-unpack-'; }
fresh_start() { printf 'key Q\n' > quit && (cd mods && TRAXEL_INPUT=../quit "$traxel" < /dev/null > /dev/null 2>&1); }

# A start while an editor is unpacking leaves its folder be; once it is killed, the next start
# removes the folder with all in it.
unpacking one.zip
fresh_start || fail "a start beside the unpacking editor failed"
[ "$(folders)" = 1 ] || fail "no unpack folder while the archiver runs: $(ls -A mods)"
[ -e "mods/$(ls -A mods | grep '^\.traxel-unpack-')/one.mod" ] || fail "the running editor's folder was emptied"
kill -KILL "${pids[-1]}" "$(cat mods/one.zip.ready)"
wait "${pids[-1]}" 2> /dev/null
fresh_start || fail "the start after the kill failed"
[ "$(folders)" = 0 ] || fail "the killed editor's unpack folder is left: $(ls -A mods)"

# Ended by SIGTERM while its archiver hangs: the archiver ends with it and nothing is left.
rm -f mods/*.ready
unpacking one.zip
kill -TERM "${pids[-1]}"
wait "${pids[-1]}" 2> /dev/null
fresh_start || fail "the start after SIGTERM failed"
[ "$(folders)" = 0 ] || fail "SIGTERM left an unpack folder: $(ls -A mods)"

rm -f mods/*.ready
snapshot > after
diff before after || fail "the user's files changed"
cmp -s mods/best.mod "$demo_song" || fail "the module a link led to changed"
ls -A home | grep -q '^\.traxel-owned-' && fail "a record is left: $(ls -A home)"
exit 0
