#!/bin/sh
# Builds the fuzz targets with clang. "replay" runs each over its corpus once (CI);
# "run TARGET SECONDS" fuzzes one target for that long.
set -e
cd "$(dirname "$0")/.."
CC=clang CXX=clang++ scripts/build.sh build-fuzz -DTRAXEL_FUZZ=ON -DTRAXEL_BENCH=OFF
mode="${1:-replay}"
# Leaks inside other libraries (libvorbis on a damaged Ogg file) are not the fuzzers' finds.
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
if [ "$mode" = run ]; then
  mkdir -p "build-fuzz/corpus-$2"
  exec "build-fuzz/fuzz/fuzz_$2" -max_total_time="$3" "build-fuzz/corpus-$2" "fuzz/corpus/$2"
fi
for target in build-fuzz/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target" | sed 's/^fuzz_//')
  [ -d "fuzz/corpus/$name" ] || continue
  "$target" -runs=0 "fuzz/corpus/$name" >/dev/null 2>&1 || { echo "fuzz replay failed: $name"; "$target" -runs=0 "fuzz/corpus/$name"; exit 1; }
  echo "fuzz replay ok: $name"
done
