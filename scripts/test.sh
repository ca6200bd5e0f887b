#!/bin/sh
# Sets up, builds and runs every test: the normal build, then the Debian package (built,
# checked, installed, run and removed), then an ASan+UBSan build, then the fuzz targets
# replaying their corpora.
set -e
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc)
scripts/build.sh build
(cd build && ctest --output-on-failure -j "$jobs")
scripts/package.sh
scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DTRAXEL_SANITIZE=ON -DTRAXEL_BENCH=OFF
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j "$jobs")
scripts/fuzz.sh replay
