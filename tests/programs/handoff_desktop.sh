#!/bin/bash
# Hand-offs from the desktop, where the editor has no terminal: the player runs in a terminal
# window of its own (a fake window program here, given by TRAXEL_TERMINAL), also one that
# returns at once and leaves the program to a server; a failing player is shown in the window
# with a key wait and named by the restarted editor; without any window the output goes to
# TRAXCONT.LOG. A real openmpt123, when installed, plays the swap file and ends by itself.
traxel="$1"
[ -x "$traxel" ] || { echo "traxel not built"; exit 77; }
. "$(dirname "$0")/lib/modules.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TRAXEL_HOME="$work/home" TRAXEL_VIDEO=headless TRAXEL_DRIVES="M=$work/mods"
export PLAYER_LOG="$work/player.log" PATH="$work/bin:$PATH"
unset TRAXEL_INPUT TRAXEL_MEMORY TRAXEL_TERMINAL
fail() { echo "FAIL: $*"; exit 1; }
mkdir -p "$work/home" "$work/mods" "$work/bin"
cd "$work" || exit 1
write_module mods/song.mod

cat > bin/player <<'PLAYER'
#!/bin/sh
echo "start $*" >> "$PLAYER_LOG"
sleep 0.5
echo "hello from the player"
echo "end" >> "$PLAYER_LOG"
exit "${PLAYER_EXIT:-0}"
PLAYER
# A window program as x-terminal-emulator is called: "-e" and the command.
cat > bin/window <<'WINDOW'
#!/bin/sh
echo "$*" > "$PLAYER_LOG.window"
shift
exec "$@"
WINDOW
# One that hands the command to a server and returns at once.
cat > bin/serverwindow <<'WINDOW'
#!/bin/sh
shift
"$@" > "$PLAYER_LOG.server" 2>&1 &
exit 0
WINDOW
chmod +x bin/player bin/window bin/serverwindow
printf '[SYSTEM]\nWAITONSTATUS=N\n[PATHS]\nMODS=M:\\\n[CONVEY]\n1P=player *\n' > home/TRAXEL.INI
swap="$work/mods/swapfile.mod"

# In a window: the player runs on the swap file, twice over two conveys.
printf 'key 4\nkey 4\nkey Q\n' > script.txt
TRAXEL_TERMINAL=window TRAXEL_INPUT=script.txt "$traxel" "$work/mods/song.mod" < /dev/null > out.txt 2>&1 \
  || fail "window run exits $?: $(cat out.txt)"
[ "$(cat player.log)" = "start $swap"$'\n'"end"$'\n'"start $swap"$'\n'"end" ] || fail "player calls: $(cat player.log)"
grep -q -- "^-e $traxel --run-held " player.log.window || fail "window command: $(cat player.log.window)"

# A window that returns at once: the editor still waits for the player to end.
rm -f player.log
printf 'key 4\nkey 4\nkey Q\n' > script.txt
TRAXEL_TERMINAL=serverwindow TRAXEL_INPUT=script.txt "$traxel" "$work/mods/song.mod" < /dev/null > out.txt 2>&1 \
  || fail "server window run exits $?: $(cat out.txt)"
[ "$(cat player.log)" = "start $swap"$'\n'"end"$'\n'"start $swap"$'\n'"end" ] || fail "player calls (server): $(cat player.log)"

# A failing player: the window says so and waits for Enter; the editor comes back with a box
# that names it (the x closes it; without the box Q would quit and x be left over).
rm -f player.log
printf 'key 4\nkey x\nkey Q\n' > script.txt
printf '\n' > enter.txt
PLAYER_EXIT=3 TRAXEL_TERMINAL=window TRAXEL_INPUT=script.txt "$traxel" "$work/mods/song.mod" < enter.txt > out.txt 2>&1 \
  || fail "failing player run exits $?: $(cat out.txt)"
grep -q "player ended with exit status 3\.$" out.txt || fail "the window did not show the failure: $(cat out.txt)"
grep -q "^Press Enter to close this window\.$" out.txt || fail "the window did not wait: $(cat out.txt)"

# No window at all: the player's output is kept in TRAXCONT.LOG in the program directory.
rm -f player.log
printf 'key 4\nkey Q\n' > script.txt
TRAXEL_TERMINAL=none TRAXEL_INPUT=script.txt "$traxel" "$work/mods/song.mod" < /dev/null > out.txt 2>&1 \
  || fail "logged run exits $?: $(cat out.txt)"
grep -q "^hello from the player$" home/traxcont.log || fail "no log of the player's output"
grep -q "hello from the player" out.txt && fail "the player's output went to the editor's output"

# The desktop player line of docs/handoff.md, with the sound going into a file.
if command -v openmpt123 > /dev/null; then
  printf '[SYSTEM]\nWAITONSTATUS=N\n[PATHS]\nMODS=M:\\\n[CONVEY]\n1P=openmpt123 --batch --quiet --output played.wav *\n' > home/TRAXEL.INI
  printf 'key 4\nkey Q\n' > script.txt
  TRAXEL_TERMINAL=none TRAXEL_INPUT=script.txt timeout 120 "$traxel" "$work/mods/song.mod" < /dev/null > out.txt 2>&1 \
    || fail "openmpt123 run exits $?: $(cat out.txt) $(cat home/traxcont.log)"
  [ -s mods/played.wav ] || fail "openmpt123 played nothing: $(cat home/traxcont.log)"
else
  echo "openmpt123 not installed: its player line is not tried"
fi
exit 0
