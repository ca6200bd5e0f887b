#!/bin/bash
# Makes the manual's screenshots with the editor itself, headless: runs the scripts in
# docs/screenshots/scripts on a copy of the demo module and writes their pictures into
# docs/screenshots, or into the folder given. "screenshots.sh [FOLDER [TRAXEL]]"; without
# TRAXEL it builds build/ first and uses build/shell/traxel.
set -e
cd "$(dirname "$0")/.."
source_dir=$PWD
out="${1:-docs/screenshots}"
traxel="${2:-}"
if [ -z "$traxel" ]; then
  scripts/build.sh build
  traxel=build/shell/traxel
fi
mkdir -p "$out"
out=$(cd "$out" && pwd)
traxel=$(cd "$(dirname "$traxel")" && pwd)/$(basename "$traxel")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Drive C: is a folder of its own, so the pictures show C:\MODS wherever they are made.
for script in docs/screenshots/scripts/*.txt; do
  rm -rf "$work/c" "$work/home"
  mkdir -p "$work/c/mods" "$work/home"
  cp "$source_dir/docs/demo/demo.mod" "$work/c/mods/demo.mod"
  sed "s|@SHOTS@|$out|g" "$script" > "$work/script"
  if ! (cd "$work/c/mods" && env -u TRAXEL_SCREENSHOT -u TRAXEL_MEMORY -u TRAXEL_SCALE \
        TRAXEL_VIDEO=headless TRAXEL_INPUT="$work/script" TRAXEL_HOME="$work/home" \
        TRAXEL_DRIVES="C=$work/c" timeout 60 "$traxel" demo.mod < /dev/null > "$work/out" \
        2> "$work/err"); then
    echo "screenshots: $script failed:" >&2
    cat "$work/err" >&2
    exit 1
  fi
done
echo "screenshots written to $out"
