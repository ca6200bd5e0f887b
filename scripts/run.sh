#!/bin/bash
# Sets up, builds and opens the editor in a window on the bundled demo module. Without a
# display it says so in one line, with the way to run the editor headless.
set -e
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh build
set +e

no_display() {
  echo "No display for the editor's window (DISPLAY and WAYLAND_DISPLAY name none that works);" \
       "run it headless with: TRAXEL_VIDEO=headless TRAXEL_INPUT=script.txt" \
       "build/shell/traxel docs/demo/demo.mod (script format: docs/input-script.md)" >&2
  exit 1
}
[ -n "$DISPLAY" ] || [ -n "$WAYLAND_DISPLAY" ] || no_display

# The editor reports a display it cannot open on its text screen, so its output is kept to
# look for that line: through script(1) on a terminal, which leaves the editor its terminal,
# or through tee otherwise. It runs in the demo's folder, where its
# main screen lists the module and loading puts the sample files.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
cd docs/demo
command=(../../build/shell/traxel "$@" demo.mod)
if [ -t 0 ] && [ -t 1 ] && command -v script >/dev/null; then
  script -qec "$(printf '%q ' "${command[@]}")" "$log"
  code=$?
else
  "${command[@]}" | tee "$log"
  code=${PIPESTATUS[0]}
fi
grep -q "Graphic Driver Failure." "$log" && no_display
exit "$code"
