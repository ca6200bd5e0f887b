#!/bin/sh
# Builds the Debian package from build/ (built first when missing), checks it with lintian
# (pedantic) and the AppStream metadata with appstreamcli (pedantic), then installs it on this
# machine, runs what it installed (traxel --version, cutconv on a CUT picture, the editor on
# the installed demo song as an ordinary user) and removes it again.
set -e
cd "$(dirname "$0")/.."
[ -f build/CMakeCache.txt ] || scripts/build.sh build
cmake --build build >/dev/null
rm -f build/traxel_*.deb
(cd build && cpack -G DEB >/dev/null)
deb=$(ls build/traxel_*.deb)
echo "package: $deb"

fail() { echo "FAIL: $*"; exit 1; }
SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo

lintian --pedantic --fail-on error,warning,pedantic "$deb" > build/lintian.txt 2>/dev/null \
  || fail "lintian reports: $(grep -v '^I:' build/lintian.txt)"
appstreamcli validate --pedantic --no-net desktop/traxel.metainfo.xml >/dev/null \
  || fail "the AppStream metadata is not valid: $(appstreamcli validate --pedantic --no-net desktop/traxel.metainfo.xml)"

# One install at a time on this machine, should two checkouts run their tests together.
exec 9> /tmp/traxel-package.lock
flock 9
work=$(mktemp -d)
chmod 755 "$work"
cleanup() {
  $SUDO dpkg -r traxel >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
$SUDO dpkg -i "$deb" >/dev/null || fail "dpkg -i failed"
appstreamcli validate --no-net /usr/share/metainfo/traxel.metainfo.xml >/dev/null \
  || fail "the installed metadata is not valid"

/usr/bin/traxel --version | grep -q '^traxel 1\.' || fail "the installed traxel does not say its version"

# A 40 x 30 CUT picture of one colour: width, height, a reserved word, then per row its byte
# count and one run of 40 pixels of value 5, ended by a zero count.
{
  printf '\050\000\036\000\000\000'
  row=0
  while [ $row -lt 30 ]; do printf '\003\000\250\005\000'; row=$((row + 1)); done
} > "$work/picture.cut"
(cd "$work" && printf 'picture\npicture\n' | TRAXEL_HOME="$work/home" TRAXEL_VIDEO=headless \
  /usr/bin/cutconv >/dev/null) || fail "the installed cutconv failed on a CUT picture"
[ -s "$work/picture.txp" ] || fail "the installed cutconv wrote no picture.txp"

# The demo song is installed read-only for an ordinary user; the editor must still open it.
# The script quits at once: a song that did not load would leave a message box waiting, and the
# run would end with the script's exit code 3.
demo=/usr/share/doc/traxel/examples/demo.mod
[ -f "$demo" ] || fail "the demo song is not installed"
as_user=""
if [ "$(id -u)" -eq 0 ]; then
  as_user="runuser -u nobody --"
fi
mkdir -p "$work/user"
printf 'key Q\n' > "$work/user/script"
[ -n "$as_user" ] && chown -R nobody "$work/user"
(cd "$work/user" && $as_user env TRAXEL_HOME="$work/user/home" TRAXEL_VIDEO=headless \
  TRAXEL_INPUT="$work/user/script" timeout 60 /usr/bin/traxel "$demo" \
  < /dev/null > "$work/user/out" 2> "$work/user/err") \
  || fail "the installed traxel did not open the installed demo song: $(cat "$work/user/err")"

$SUDO dpkg -r traxel >/dev/null || fail "dpkg -r failed"
[ ! -e /usr/bin/traxel ] || fail "dpkg -r left /usr/bin/traxel"
echo "package built, checked, installed, run and removed"
