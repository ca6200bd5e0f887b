#!/bin/bash
# A run killed outright at successive system calls of a load, a save and a quit leaves nothing
# that the next start does not remove, and the next start touches nothing of the user's.
traxel="$1"
[ -x "$traxel" ] || { echo "traxel not built"; exit 77; }
exec bash "$(dirname "$0")/../../scripts/kill_loop.sh" "$traxel" 24
