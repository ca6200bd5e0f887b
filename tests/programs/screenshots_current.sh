#!/bin/bash
# The manual's screenshots are current: making them again with this build gives the same
# pictures, byte for byte, and no picture more or less.
traxel="$1"
[ -x "$traxel" ] || { echo "traxel not built"; exit 77; }
source_dir="${TRAXEL_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

"$source_dir/scripts/screenshots.sh" "$work/shots" "$traxel" > "$work/out" 2>&1 \
  || fail "the screenshots cannot be made: $(cat "$work/out")"
(cd "$source_dir/docs/screenshots" && ls *.png) > "$work/committed"
(cd "$work/shots" && ls *.png) > "$work/made"
diff "$work/committed" "$work/made" > /dev/null \
  || fail "the scripts make other pictures than docs/screenshots holds: $(diff "$work/committed" "$work/made")"
stale=""
while read -r name; do
  cmp -s "$source_dir/docs/screenshots/$name" "$work/shots/$name" || stale="$stale $name"
done < "$work/committed"
[ -z "$stale" ] || fail "out of date:$stale (run scripts/screenshots.sh)"
echo "the manual's screenshots are current"
