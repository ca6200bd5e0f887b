# Sourced by the program tests that need modules: the bundled demo song under song names of
# their own, so that files are told apart on the screen and in what was saved.
demo_song="${TRAXEL_SOURCE_DIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)}/docs/demo/demo.mod"
[ -f "$demo_song" ] || { echo "FAIL: no demo song at $demo_song"; exit 1; }

# write_module FILE [SONG NAME]: the demo song as FILE, writable, named as given (20 bytes at
# most), or under its own name.
write_module() {
  if [ -n "$2" ]; then
    { printf '%s' "$2"; head -c $((20 - ${#2})) /dev/zero; tail -c +21 "$demo_song"; } > "$1"
  else
    cp "$demo_song" "$1"
  fi
  chmod u+w "$1"
}
