#!/bin/bash
# cmake --install into a temporary prefix puts the programs, the desktop entry, the icons, the
# manual pages, the licence and the documentation in their places, desktop-file-validate accepts
# the entry, the installed README links only files that are installed, and the desktop's cache
# of file associations knows the editor at once.
traxel="$1"
[ -x "$traxel" ] || { echo "traxel not built"; exit 77; }
build_dir=$(cd "$(dirname "$traxel")/.." && pwd)
[ -f "$build_dir/CMakeCache.txt" ] || { echo "skipped: $build_dir is not a CMake build folder"; exit 77; }
command -v desktop-file-validate >/dev/null || { echo "skipped: desktop-file-validate is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cmake --install "$build_dir" --prefix "$work/usr" > "$work/out" 2>&1 \
  || fail "cmake --install failed: $(tail -5 "$work/out")"
cd "$work/usr" || exit 1
for file in bin/traxel bin/cutconv share/applications/traxel.desktop \
            share/man/man1/traxel.1 \
            share/man/man1/cutconv.1 share/doc/traxel/README.md share/doc/traxel/manual.md \
            share/doc/traxel/input-script.md share/doc/traxel/TRAXEL.INI.sample \
            share/doc/traxel/examples/demo.mod \
            share/doc/traxel/screenshots/main-screen.png share/metainfo/traxel.metainfo.xml \
            share/doc/traxel/copyright share/doc/traxel/changelog; do
  [ -s "$file" ] || fail "$file is not installed"
done
[ -x bin/traxel ] && [ -x bin/cutconv ] || fail "the programs are not executable"
bin/traxel --version | grep -q '^traxel ' || fail "the installed traxel does not run"

entry=share/applications/traxel.desktop
desktop-file-validate "$entry" > "$work/validate" 2>&1 || fail "the entry is refused: $(cat "$work/validate")"
[ ! -s "$work/validate" ] || fail "desktop-file-validate warns: $(cat "$work/validate")"
grep -qx 'Exec=traxel %f' "$entry" || fail "the entry does not open files with traxel %f"
grep -qx 'MimeType=audio/x-mod;' "$entry" || fail "the entry does not claim audio/x-mod"
grep -qx 'Icon=traxel' "$entry" || fail "the entry does not name the traxel icon"

# The icon is a real PNG of its folder's size; the manual pages format without complaint.
for size in 16 32 48 64 128 256; do
  header=$(od -An -tx1 -N24 "share/icons/hicolor/${size}x${size}/apps/traxel.png" | tr -d ' \n')
  [ "${header:0:16}" = 89504e470d0a1a0a ] || fail "the ${size}px icon is not a PNG"
  [ $((16#${header:32:8})) = "$size" ] && [ $((16#${header:40:8})) = "$size" ] \
    || fail "the ${size}px icon is not ${size} x ${size}"
done
if command -v groff >/dev/null; then
  for page in traxel cutconv; do
    warnings=$(groff -man -Tutf8 -ww -z "share/man/man1/$page.1" 2>&1)
    [ -z "$warnings" ] || fail "$page.1: $warnings"
  done
fi

grep -q '^License: MIT' share/doc/traxel/copyright || fail "the copyright file names no MIT licence"
grep -q '<project_license>MIT</project_license>' share/metainfo/traxel.metainfo.xml \
  || fail "the metadata names no licence"
links=$(grep -o '](\([^)#]*\))' share/doc/traxel/README.md | sed 's/^](\(.*\))$/\1/' | grep -v '^https\?:')
[ -n "$links" ] || fail "the installed README links nothing"
for link in $links; do
  [ -e "share/doc/traxel/$link" ] || fail "the installed README links $link, which is not installed"
done
if command -v update-desktop-database >/dev/null; then
  grep -q '^audio/x-mod=.*traxel.desktop' share/applications/mimeinfo.cache 2>/dev/null \
    || fail "the install did not refresh the desktop's file associations"
fi
echo "installed and valid"
