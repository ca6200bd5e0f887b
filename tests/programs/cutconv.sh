#!/bin/bash
# Runs the real cutconv: help text for any argument, a conversion with piped answers (names with
# and without extensions, a host path), and a file error's exit code and one-line report.
cutconv="$2"
[ -x "$cutconv" ] || { echo "cutconv not built"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TRAXEL_HOME="$work/home" TRAXEL_VIDEO=headless
unset TRAXEL_DRIVES
fail() { echo "FAIL: $*"; exit 1; }

# A 2 x 2 picture: a run of two white pixels, then a literal of blue (17) and red (4).
printf '\002\000\002\000\000\000\003\000\202\017\000\004\000\002\021\004\000' > "$work/pic.cut"
cd "$work" || exit 1

for argument in anything /? -h; do
  out=$("$cutconv" "$argument" < /dev/null) || fail "help for $argument exits $?"
  grep -q "This program converts .CUT files to .TXP files" <<<"$out" || fail "no help text for $argument"
  grep -q "Input  File:" <<<"$out" && fail "help for $argument went on to the prompts"
done

out=$(printf 'pic\nout\n' | "$cutconv") || fail "conversion exits $?: $out"
[ "$(grep -c 'CUT to TXP             Ver 1.00' <<<"$out")" = 2 ] || fail "banner not shown twice: $out"
grep -q 'Input  File: ' <<<"$out" || fail "no input prompt"
grep -q 'Output File: ' <<<"$out" || fail "no output prompt"
[ -f out.txp ] || fail "no out.txp: $(ls)"
[ "$(stat -c %s out.txp)" = 486 ] || fail "out.txp is not 486 bytes"
# Row 0 planes 3,2,1,0 at bytes 4, 9, 14, 19: pixels 15 and 15 -> c0 in every plane.
# Row 1 at 24, 29, 34, 39: pixels 1 and 4 -> plane 2 holds 40, plane 0 holds 80.
got=$(od -An -tx1 -j4 -N40 out.txp | tr -d ' \n')
want=c000000000c000000000c000000000c0000000000000000000400000000000000000008000000000
[ "$got" = "$want" ] || fail "out.txp pixels: $got"

out=$(printf '%s\n%s\n' "$work/pic.cut" "$work/host" | "$cutconv") || fail "host paths exit $?: $out"
[ -f host.txp ] || fail "host path output missing: $(ls)"

out=$(printf 'nothere\nlost\n' | "$cutconv")
code=$?
[ "$code" != 0 ] || fail "a missing input reports success"
grep -qi 'nothere.CUT' <<<"$out" || fail "the report does not name the file: $out"
[ -e lost.txp ] && fail "an output file was made for a missing input"

# On a terminal the banner's box characters arrive as UTF-8, and typed answers work the same.
if command -v script >/dev/null; then
  out=$(script -qec "'$cutconv' help" /dev/null < /dev/null) || fail "help on a terminal exits $?"
  grep -q '╔════' <<<"$out" || fail "no UTF-8 box on the terminal"
  out=$(printf 'pic\rterm\r' | script -qec "'$cutconv'" /dev/null) || fail "terminal conversion exits $?"
  [ -f term.txp ] || fail "typed answers on a terminal made no output: $(ls)"
fi
exit 0
