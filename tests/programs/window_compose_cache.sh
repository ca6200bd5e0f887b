#!/bin/bash
# Under Xvfb, as an ordinary user (nobody, when the tests run as root, for whom Xlib keeps no
# cache): the compose table Xlib reads when the window opens is kept in the editor's cache
# folder, ~/.cache/traxel/compose, and with it in place typed keys arrive as they do with the
# table read anew; a cache folder the user names in XCOMPOSECACHE is used instead, and then the
# editor makes no folder of its own.
traxel="$1"
[ -x "$traxel" ] || { echo "traxel not built"; exit 77; }
for tool in Xvfb xdotool import compare; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
. "$(dirname "$0")/lib/window.sh"
fail() { echo "FAIL: $*"; [ -f "$work/err" ] && cat "$work/err"; exit 1; }

as_user=()
if [ "$(id -u)" = 0 ]; then
  command -v setpriv >/dev/null || { echo "skipped: setpriv is not installed"; exit 77; }
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
start_xvfb 241 270 || { echo "skipped: Xvfb does not start here"; exit 77; }
user="$work/user"
mkdir -p "$user/home" "$user/mods" "$user/own"
chmod 700 "$user/own"
if [ "$(id -u)" = 0 ]; then
  chmod 755 "$work"
  chown -R 65534:65534 "$user"
fi
export LANG=C.UTF-8 HOME="$user" TRAXEL_HOME="$user/home" TRAXEL_SCALE=1
unset XDG_CACHE_HOME XCOMPOSECACHE XCOMPOSEFILE TRAXEL_VIDEO TRAXEL_INPUT TRAXEL_DRIVES \
  TRAXEL_SCREENSHOT
cd "$user/mods" || exit 1

start() {
  "${as_user[@]}" "$traxel" < /dev/null > "$work/out" 2> "$work/err" &
  traxel_pid=$!
  wait_for_window || fail "no window appeared"
  # The arrow's hot spot is above and left of its corner: at (639, 479) nothing of it shows.
  xdotool mousemove --window "$window" 639 479
  sleep 0.5
}
quit() {
  xdotool key q
  for _ in $(seq 1 25); do
    kill -0 "$traxel_pid" 2>/dev/null || break
    sleep 0.2
  done
  kill -0 "$traxel_pid" 2>/dev/null && fail "Q did not end the editor"
  wait "$traxel_pid" || fail "the editor ended with exit code $?"
  traxel_pid=""
}

start
quit
[ -n "$(ls -A "$user/.cache/traxel/compose" 2>/dev/null)" ] ||
  fail "no compose table was kept in ~/.cache/traxel/compose"

# type_mask NAME: a new mask typed with shifted keys, the window captured before and after.
type_mask() {
  import -window "$window" "$work/$1-before.png" || fail "cannot capture the window"
  xdotool key m
  sleep 0.5
  xdotool type --delay 100 '#+-'
  xdotool key Return
  sleep 1
  import -window "$window" "$work/$1.png" || fail "cannot capture the window"
}

start
type_mask cached
quit
differing=$(compare -metric AE "$work/cached-before.png" "$work/cached.png" null: 2>&1)
[ "$differing" != 0 ] || fail "typing a mask changed nothing on the screen"

rm -rf "$user/.cache"
XCOMPOSECACHE="$user/own" start
type_mask read
quit
[ -n "$(ls -A "$user/own")" ] || fail "the folder named in XCOMPOSECACHE was not used"
[ ! -e "$user/.cache/traxel" ] || fail "a cache folder of the editor's own was made beside it"
differing=$(compare -metric AE "$work/read.png" "$work/cached.png" null: 2>&1)
[ "$differing" = 0 ] || fail "$differing pixels differ between keys typed with the kept table and the table read anew"

# A link in place of the cache folder: the folder it points to keeps its mode.
rm -rf "$user/.cache"
mkdir -p "$user/.cache/traxel" "$user/elsewhere"
chmod 755 "$user/elsewhere"
ln -s "$user/elsewhere" "$user/.cache/traxel/compose"
[ "$(id -u)" = 0 ] && chown -R -h 65534:65534 "$user/.cache" "$user/elsewhere"
start
quit
[ "$(stat -c %a "$user/elsewhere")" = 755 ] ||
  fail "the folder a link in place of the cache folder points to was made private"
[ -L "$user/.cache/traxel/compose" ] || fail "the link in place of the cache folder is gone"
echo "PASS"
