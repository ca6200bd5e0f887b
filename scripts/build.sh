#!/bin/sh
# Configures and builds into build/ (or the folder given), with extra CMake options after it.
set -e
cd "$(dirname "$0")/.."
dir="${1:-build}"; [ $# -gt 0 ] && shift
cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
cmake --build "$dir"
