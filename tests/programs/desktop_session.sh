#!/bin/bash
# A whole editing session in a real SDL window under Xvfb, typed and clicked by xdotool: open
# the demo module from the main screen's list, change a note in the pattern editor and an
# order entry in the sequence editor, install a sample in the sample manager, save under a new
# name and quit. libxmp must then read exactly those changes in the saved module, and the same
# steps run headless must save the same bytes.
traxel="$1"
[ -x "$traxel" ] || { echo "traxel not built"; exit 77; }
# A window session depends on the window system's timing; on a loaded machine an event can
# come too late for the screen it was meant for. A second run tells such a miss from a fault,
# which fails both times.
if [ -z "${TRAXEL_SESSION_ATTEMPT:-}" ]; then
  TRAXEL_SESSION_ATTEMPT=1 bash "$0" "$@"
  code=$?
  [ $code -eq 0 ] || [ $code -eq 77 ] && exit $code
  echo "the session failed once; running it again"
  TRAXEL_SESSION_ATTEMPT=2 exec bash "$0" "$@"
fi
source_dir="${TRAXEL_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}"
demo="$source_dir/docs/demo/demo.mod"
[ -f "$demo" ] || { echo "FAIL: no demo module at $demo"; exit 1; }
for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

. "$(dirname "$0")/lib/window.sh"
fail() { echo "FAIL: $*"; for f in "$work"/*.err; do [ -s "$f" ] && cat "$f"; done; exit 1; }

cc -std=c11 -O1 -o "$work/module_dump" "$source_dir/tests/programs/module_dump.c" -lxmp \
  || fail "cannot build the libxmp checker"

# The session, once: script commands for the headless run, translated for xdotool below.
# "await X Y COLOUR" is for the window only: it waits until that pixel shows, because a screen
# drops the keys typed ahead of it.
steps=(
  "await 85 190 #AAAAAA"   # the main screen's Load button
  "dclick 250 152"     # DEMO.MOD, the list's first row: loaded
  "key 2"              # pattern editor; the current cell is track 1, row 0 of pattern 0
  "await 451 100 #AAAAAA"  # its sample panel's frame
  "key Alt+T"          # " Note": the prompt takes C as the new note
  "text C"
  "key Enter"
  "key Q"
  "await 85 190 #AAAAAA"
  "key 3"              # sequence editor
  "click 67 130"       # ">": position 1
  "key B"              # "Pat No": pattern 3 at position 1
  "text 3"
  "key Enter"
  "key T"              # "Total": 9 positions, taken back at once with Ctrl+Z
  "text 9"
  "key Enter"
  "key Ctrl+Z"
  "key Q"
  "key 1"              # sample manager
  "click 300 118"      # slot 6
  "key F"              # "File": NEWSAMP is NEWSAMP.SAM in the current directory
  "text NEWSAMP"
  "key Enter"
  "key X"              # any key but Esc: name the sample
  "text Desk Test"
  "key Enter"
  "key Space"          # the box saying that the edits before can no longer be undone
  "key Q"
  "key S"              # save over DEMO.MOD: warned, not overwritten, renamed
  "key Space"
  "key N"
  "key R"
  "text EDITED"
  "key Enter"
  "key Q"              # saved, so quitting asks nothing
)

# A folder of its own for each run: the demo module and the sample file to install.
prepare() {
  mkdir -p "$work/$1/home" "$work/$1/mods"
  printf '[SYSTEM]\r\nWAITONSTATUS=N\r\n' > "$work/$1/home/TRAXEL.INI"
  cp "$demo" "$work/$1/mods/demo.mod"
  chmod u+w "$work/$1/mods/demo.mod"
  head -c 1000 /dev/urandom > "$work/$1/mods/newsamp.sam"
}
unset TRAXEL_DRIVES TRAXEL_SCREENSHOT TRAXEL_INPUT TRAXEL_MEMORY

# The headless run of the same steps.
prepare headless
printf '%s\n' "${steps[@]}" | sed 's/ *# .*//' | grep -v '^await' > "$work/script"
cp "$work/headless/mods/newsamp.sam" "$work/newsamp.sam"
(cd "$work/headless/mods" && TRAXEL_HOME="$work/headless/home" TRAXEL_VIDEO=headless \
  TRAXEL_INPUT="$work/script" timeout 60 "$traxel" < /dev/null > "$work/headless.out" \
  2> "$work/headless.err") || fail "the headless run of the session failed"

start_xvfb 151 180 || { echo "skipped: Xvfb does not start here"; exit 77; }

prepare window
cp "$work/newsamp.sam" "$work/window/mods/newsamp.sam"  # the same bytes as headless
cd "$work/window/mods" || exit 1
export TRAXEL_HOME="$work/window/home" TRAXEL_SCALE=1
unset TRAXEL_VIDEO
"$traxel" < /dev/null > "$work/window.out" 2> "$work/window.err" &
traxel_pid=$!
wait_for_window || fail "no window appeared"

# Waits up to 15 seconds for the pixel (X, Y) of the window to show the colour #RRGGBB.
wait_for_pixel() {
  for _ in $(seq 1 75); do
    import -window "$window" -crop "1x1+$1+$2" +repage txt:- 2>/dev/null | grep -q "$3" && return 0
    sleep 0.2
  done
  return 1
}

# The screens drop keys typed ahead of them, so each step waits until the editor is idle
# again, waiting for input: its processor time stops growing (loading, redrawing and the
# double-click calibration all use some), however slow the machine is at the moment.
wait_idle() {
  local before after
  for _ in $(seq 1 100); do
    before=$(awk '{print $14 + $15}' "/proc/$traxel_pid/stat" 2>/dev/null) || return 0
    sleep 0.25
    after=$(awk '{print $14 + $15}' "/proc/$traxel_pid/stat" 2>/dev/null) || return 0
    [ "$before" = "$after" ] && return 0
  done
}

for step in "${steps[@]}"; do
  step=$(echo "$step" | sed 's/ *# .*//')
  read -r command a b c _ <<< "$step"
  case "$command" in
    key)
      case "$a" in
        Enter) a=Return ;;
        Space) a=space ;;
        Alt+*) a="alt+$(echo "${a#Alt+}" | tr 'A-Z' 'a-z')" ;;
        Ctrl+*) a="ctrl+$(echo "${a#Ctrl+}" | tr 'A-Z' 'a-z')" ;;
        [A-Z]) a=$(echo "$a" | tr 'A-Z' 'a-z') ;;
      esac
      xdotool key "$a" ;;
    text) xdotool type --delay 150 "${step#text }" ;;
    click) xdotool mousemove --window "$window" "$a" "$b" click 1 ;;
    dclick) xdotool mousemove --window "$window" "$a" "$b" click --repeat 2 --delay 60 1 ;;
    await) wait_for_pixel "$a" "$b" "$c" || fail "the window never showed $c at ($a, $b)" ;;
  esac
  kill -0 "$traxel_pid" 2>/dev/null || break
  wait_idle
done

wait_for_end "after the session"
[ $rc -eq 0 ] || fail "the editor ended with code $rc"

saved="$work/window/mods/edited.mod"
[ -f "$saved" ] || fail "the session saved no EDITED.MOD (folder: $(ls "$work/window/mods"))"
cmp -s "$demo" "$work/window/mods/demo.mod" || fail "the session changed DEMO.MOD"

# libxmp reads the demo module with exactly the three changes, and nothing else.
"$work/module_dump" "$demo" > "$work/before.txt" || fail "libxmp cannot read the demo module"
"$work/module_dump" "$saved" > "$work/after.txt" || fail "libxmp cannot read the saved module"
hash=$("$work/module_dump" --hash "$work/newsamp.sam")
grep -q '^cell 0 0 1 note 58 sample 1 ' "$work/before.txt" \
  || fail "the demo module no longer starts with an A on track 1"
sed -e 's/^orders 6: 0 1 2 1 2 3$/orders 6: 0 3 2 1 2 3/' \
    -e "s/^sample 6 name .*/sample 6 name 'Desk Test' length 1000 volume 64 loop 0-0 data $hash/" \
    -e 's/^cell 0 0 1 note 58 /cell 0 0 1 note 49 /' "$work/before.txt" > "$work/expected.txt"
diff "$work/expected.txt" "$work/after.txt" > "$work/diff.txt" \
  || fail "the saved module is not the demo with the session's changes:
$(head -20 "$work/diff.txt")"

cmp -s "$saved" "$work/headless/mods/edited.mod" \
  || fail "the window session saved other bytes than the same steps run headless"
echo "the window session saved the demo module with its changes"
