#!/bin/sh
# Prints the stage log of a `make test` run with its total.
# usage: print-stage-times.sh LOG START_SECONDS
set -u
log=$1 start=$2
[ -f "$log" ] || exit 0
seconds=$(( $(date +%s) - start ))
echo
echo "Time per stage:"
cat "$log"
printf '%-28s %4d min %02d s\n' "total" $((seconds / 60)) $((seconds % 60))
