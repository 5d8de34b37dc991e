#!/bin/sh
# Runs one stage of `make test` and appends how long it took to a log, so the
# cost of every stage shows at the end of the run.
# usage: timed-stage.sh LOG NAME COMMAND...
set -u
log=$1 name=$2
shift 2
start=$(date +%s)
"$@"
status=$?
seconds=$(( $(date +%s) - start ))
if [ "$status" -eq 0 ]; then result=ok; else result="failed ($status)"; fi
mkdir -p "$(dirname "$log")"
printf '%-28s %4d min %02d s  %s\n' "$name" $((seconds / 60)) $((seconds % 60)) "$result" >> "$log"
exit "$status"
