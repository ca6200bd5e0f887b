#!/bin/sh
# Sets up, builds and opens the editor on the bundled demo module.
set -e
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh build
exec build/shell/traxel "$@" docs/demo/demo.mod
