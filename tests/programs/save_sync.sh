#!/bin/bash
# A save reaches the disk before it takes the old module's place: the new file is synced before
# the rename, and the folder after it, so a power cut leaves the old module or the new one. Alt+W
# puts its WAV in place the same way.
traxel="$1"
[ -x "$traxel" ] || { echo "traxel not built"; exit 77; }
. "$(dirname "$0")/lib/modules.sh"
command -v strace > /dev/null || { echo "skipped: strace is not installed"; exit 77; }
strace -o /dev/null true 2> /dev/null || { echo "skipped: tracing is not allowed here"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
mkdir -p "$work/home" "$work/mods"
write_module "$work/mods/tune.mod"
cd "$work/mods" || exit 1
export TRAXEL_HOME="$work/home" TRAXEL_VIDEO=headless
unset TRAXEL_DRIVES TRAXEL_SCREENSHOT
printf 'key N\ntext EDITED\nkey Enter\nkey S\nkey x\nkey y\nkey Alt+W\nkey x\nkey Q\n' > "$work/script"
# LeakSanitizer cannot run under a tracer: the sanitizer build checks leaks elsewhere.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" TRAXEL_INPUT="$work/script" strace -f -o "$work/trace" -e trace=fsync,fdatasync,rename,renameat,renameat2 \
  timeout 60 "$traxel" tune.mod < /dev/null > /dev/null 2>&1 || fail "traxel ended with code $?"
[ "$(head -c 6 tune.mod)" = EDITED ] || fail "the save did not happen"
[ -s tune.wav ] || fail "Alt+W wrote no tune.wav"
# Each rename that puts a new file in place, and the calls around it.
calls=$(grep -E 'fsync|fdatasync|rename.*traxel-save' "$work/trace" | grep -v ' = -1' |
        sed -E 's/^[0-9]+ +//; s/(rename[a-z0-9]*)\(.*"([^"]*)".*/\1 \2/; s/^(f[a-z]*sync)\(.*/\1/')
# Between two renames the first fsync is the folder's after the earlier rename.
last=0
for target in tune.mod tune.wav; do
  at=$(grep -n "^rename.*/$target\$" <<<"$calls" | head -1 | cut -d: -f1)
  [ -n "$at" ] || fail "no rename of a temporary file onto $target: $calls"
  synced=$(sed -n "$((last + 1)),$((at - 1))p" <<<"$calls" | grep -c sync)
  [ "$synced" -gt $((last > 0 ? 1 : 0)) ] || fail "$target was not synced before the rename"
  [ "$(sed -n "$((at + 1))p" <<<"$calls")" = fsync ] || fail "the folder of $target was not synced after the rename"
  last=$at
done
echo "ok"
