# Sourced by the tests that run traxel in a real window: a fresh folder $work, clean-up of what
# they start (set traxel_pid for a traxel running in the background), and a private display.
work=$(mktemp -d)
xvfb_pid=""
wm_pid=""
traxel_pid=""
window_cleanup() {
  [ -n "$traxel_pid" ] && kill "$traxel_pid" 2>/dev/null
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap window_cleanup EXIT

# start_xvfb FIRST LAST [SCREEN]: an Xvfb on the first free display number of the range (each
# test has a range of its own, so tests running side by side do not meet), exported as DISPLAY.
start_xvfb() {
  local n
  for n in $(seq "$1" "$2"); do
    [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 "${3:-1024x768x24}" -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    sleep 1
    if kill -0 "$xvfb_pid" 2>/dev/null; then
      export DISPLAY=":$n"
      # SDL's input-method and screen-saver helpers keep D-Bus's global state to the end; the
      # test suite's suppressions say so, a run by hand gets the one line.
      if [ -z "${LSAN_OPTIONS:-}" ]; then
        printf 'leak:libdbus-1.so\n' > "$work/lsan.supp"
        export LSAN_OPTIONS="suppressions=$work/lsan.supp"
      fi
      return 0
    fi
    xvfb_pid=""
  done
  return 1
}

# start_window_manager: openbox on $DISPLAY (resizing, full screen and frames as on a desktop);
# false when it is not installed or does not start.
start_window_manager() {
  command -v openbox >/dev/null || return 1
  HOME="$work" openbox --sm-disable >/dev/null 2>&1 &
  wm_pid=$!
  for _ in $(seq 1 50); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    kill -0 "$wm_pid" 2>/dev/null || break
    sleep 0.1
  done
  wm_pid=""
  return 1
}

# wait_for_window: waits up to 20 seconds for traxel's window, sets $window and focuses it;
# false when none appeared.
wait_for_window() {
  window=$(timeout 20 xdotool search --sync --name '^TRAXEL( |$)' 2>/dev/null | head -1)
  [ -n "$window" ] || return 1
  xdotool windowfocus --sync "$window" 2>/dev/null
  return 0
}

# wait_for_end WHAT: waits up to 10 seconds for traxel ($traxel_pid) to end, and fails with "the
# editor did not end WHAT" when it does not; rc is its exit code then.
wait_for_end() {
  for _ in $(seq 1 50); do
    kill -0 "$traxel_pid" 2>/dev/null || break
    sleep 0.2
  done
  kill -0 "$traxel_pid" 2>/dev/null && fail "the editor did not end $1"
  wait "$traxel_pid"
  rc=$?
  traxel_pid=""
}

# quit_with_q: presses q in traxel's window and waits for it to end; the test fails when it does
# not end, or ends with a code other than 0.
quit_with_q() {
  xdotool key q
  wait_for_end "on q"
  [ $rc -eq 0 ] || fail "the editor ended with code $rc"
}
