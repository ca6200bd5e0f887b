#!/bin/sh
# Sets up, builds and runs every test: the normal build, then the Debian package (built,
# checked, installed, run and removed), then an ASan+UBSan build, then the fuzz targets
# replaying their corpora. The tests about the real-module corpus (label "corpus") run when
# the build found it; without it they are skipped, and the last line says how many.
set -e
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc)
scripts/build.sh build
(cd build && ctest --output-on-failure -j "$jobs" --output-junit "$PWD/results.xml")

# What the normal build's run did with the corpus tests, for the last line and for .ci/run.
corpus_dir=$(cat build/corpus-dir.txt)
corpus_tests=$(grep -c '<testcase name="Corpus' build/results.xml || true)
corpus_ran=$(grep '<testcase name="Corpus' build/results.xml | grep -c -e 'status="run"' -e 'status="fail"' || true)
printf 'dir=%s\ntests=%s\nran=%s\n' "$corpus_dir" "$corpus_tests" "$corpus_ran" > build/corpus-summary.txt

scripts/package.sh
scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DTRAXEL_SANITIZE=ON -DTRAXEL_BENCH=OFF
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j "$jobs")
scripts/fuzz.sh replay
if [ -z "$corpus_dir" ]; then
  echo "real-module corpus not found: $((corpus_tests - corpus_ran)) tests skipped (set TRAXEL_FIXTURES_DIR)"
fi
