#!/bin/bash
# Runs the real traxel through start-up and shutdown: --help, --version and bad options, the
# "/I" report into a file (compared with a golden file), "INI Setup Failure:", and modules named
# on the command line: host paths holding "/D" or "/O" stay, "/l: /d" deletes the copy at exit.
traxel="$1"
[ -x "$traxel" ] || { echo "traxel not built"; exit 77; }
. "$(dirname "$0")/lib/modules.sh"
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TRAXEL_HOME="$work/home" TRAXEL_VIDEO=headless
unset TRAXEL_DRIVES TRAXEL_INPUT TRAXEL_MEMORY
fail() { echo "FAIL: $*"; exit 1; }
mkdir -p "$work/home"
cd "$work" || exit 1

out=$("$traxel" --version) || fail "--version exits $?"
[ "$out" = "traxel 1.25" ] || fail "--version says: $out"
"$traxel" --help | grep -q '^Usage: traxel' || fail "--help shows no usage"
"$traxel" --bogus > out.txt 2> err.txt && fail "an unknown option exits 0"
[ $? = 2 ] || fail "an unknown option does not exit 2"
grep -q "unknown option '--bogus'" err.txt || fail "no message for the unknown option: $(cat err.txt)"
[ -s out.txt ] && fail "an unknown option wrote to standard output"

# The report of a configuration that sets every key, with the output going to a file.
mkdir -p home/pics home/samples home/mods
head -c 486 /dev/zero > home/pics/drum.txp
cp "$here/shell_report.ini" home/TRAXEL.INI
"$traxel" /i < /dev/null > report.txt || fail "/I exits $?"
diff -u "$here/shell_report.expected" report.txt || fail "the /I report differs"

# "/O": the program directory is the current one, so TRAXEL.INI is looked for here.
mkdir -p plain && printf '[SYSTEM]\nNOTESATLOAD=Y\n' > plain/TRAXEL.INI
out=$(cd plain && "$traxel" /o /i < /dev/null) || fail "/O /I exits $?"
grep -q '^Program Path is \.$' <<<"$out" || fail "/O does not make the program path .: $out"
grep -q 'Calculate Notes / Octaves at Load is On\.' <<<"$out" || fail "/O did not read ./TRAXEL.INI"

# A check that fails ends start-up with the reason.
printf '[SYSTEM]\nBESTSIGNATURE=7\n' > home/TRAXEL.INI
out=$("$traxel" /I < /dev/null)
[ $? = 1 ] || fail "INI failure does not exit with 1"
grep -q '^INI Setup Failure:$' <<<"$out" || fail "no INI Setup Failure line: $out"
grep -q '^                     Bad Best Signature\.$' <<<"$out" || fail "no reason line: $out"
printf '[PATHS]\nSAMPLES=Z:\\MISSING\n' > home/TRAXEL.INI
out=$("$traxel" /I < /dev/null)
[ $? = 1 ] || fail "Bad [Path] Setup. does not exit with 1"
grep -q 'Bad \[Path\] Setup\.' <<<"$out" || fail "no Bad [Path] Setup."

# No display at all (and no DRM device SDL could draw on): the driver failure, exit code 1.
rm -f home/TRAXEL.INI
if [ ! -e /dev/dri ]; then
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u TRAXEL_VIDEO -u SDL_VIDEODRIVER "$traxel" < /dev/null 2> /dev/null)
  code=$?
  [ "$code" = 1 ] || fail "driver failure exits $code"
  [ "$(tail -n 2 <<<"$out")" = $'\nGraphic Driver Failure.' ] || fail "no Graphic Driver Failure: $out"
  # A module loaded before the failure takes its sample files with it.
  mkdir -p "$work/nodisplay"
  write_module "$work/nodisplay/x.mod"
  (cd "$work/nodisplay" && env -u DISPLAY -u WAYLAND_DISPLAY -u TRAXEL_VIDEO -u SDL_VIDEODRIVER \
    "$traxel" x.mod < /dev/null > /dev/null 2>&1)
  left=$(ls "$work/nodisplay")
  [ "$left" = "x.mod" ] || fail "files left after the driver failure: $left"
fi

# Modules from the command line; "Q" quits the main file screen. WAITONSTATUS is on, but a
# module that loads does not wait on the status screen (the Q would go there).
printf 'key Q\n' > quit.txt
mkdir -p "$work/Downloads/Old"
write_module "$work/Downloads/Old/x.mod"
out=$(TRAXEL_INPUT=quit.txt "$traxel" "/L:$work/Downloads/Old/x.mod" < /dev/null) || fail "host path run exits $?"
[ -f "$work/Downloads/Old/x.mod" ] || fail "a host path holding /D and /O was deleted"
grep -q 'for using the Brimwork Mod Editor / Creator Ver. 1.25.' <<<"$out" || fail "no closing message: $out"
TRAXEL_INPUT=quit.txt "$traxel" "$work/Downloads/Old/x.mod" < /dev/null > /dev/null || fail "bare path run exits $?"
[ -f "$work/Downloads/Old/x.mod" ] || fail "a bare module path was deleted"

out=$(TRAXEL_INPUT=quit.txt "$traxel" /I "/L:$work/Downloads/Old/x.mod" < /dev/null) || fail "/I /L: run exits $?"
grep -q 'Current INI Setup' <<<"$out" && fail "/I with /L: printed the report"
cp "$work/Downloads/Old/x.mod" copy.mod
TRAXEL_INPUT=quit.txt "$traxel" /l:copy.mod /d < /dev/null > /dev/null || fail "/l: /d run exits $?"
[ -f copy.mod ] && fail "the temporary module was not deleted at exit"
[ -f home/traxcont.bat ] && fail "a normal exit left the batch file"

# A module that cannot be loaded: "Load Failed" takes a key, the window says why ("Cannot
# open MISSING.MOD", for a start from the desktop, which has no terminal), then the editor runs on.
printf 'key x\nkey x\nkey Q\n' > failed.txt
TRAXEL_INPUT=failed.txt "$traxel" /L:missing.mod < /dev/null > /dev/null || fail "failed load run exits $?"
exit 0
