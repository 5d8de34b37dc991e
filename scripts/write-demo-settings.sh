#!/bin/sh
# The window's settings for the demo installed game, as `make run` opens it:
# the demo's Packs folder, its turning circuit and the steering script that
# drives it to the finish as the base input script, and a search that makes
# that finish faster at once: the precise finish time as its target, a
# horizon past the finish, and one pass that nudges the inputs of the two
# turns, each improvement becoming the base of the next iterations.
#   scripts/write-demo-settings.sh <demo folder> <settings file>
set -eu
demo=$(cd "$1" && pwd)
settings=$2

# Each value one quoted settings string, with backslashes, quotes and line
# breaks escaped as the settings file reads them back (unquoted, a comma
# would make a list of it).
escape() { sed 's/\\/\\\\/g; s/"/\\"/g' | awk 'NR > 1 { printf "\\n" } { printf "%s", $0 }'; }
script=$(escape < "$demo/Steer.txt")
packs=$(printf '%s' "$demo/Packs" | escape)
replay=$(printf '%s' "$demo/TurningCircuit.Replay.Gbx" | escape)
modifiers='[{"id":"existing-event-perturbation","settings":{"maxCount":"3","maxTimeMs":"9500","maxTimeShiftMs":"100","minCount":"1","minTimeMs":"2500","seed":"1179926867","steerAbsoluteMax":"1","steerAbsoluteMin":"-1","steerDeltaMax":"0.15","steerDeltaMin":"-0.15","steerMode":"delta","toggleAccelerate":"true","toggleBrake":"true"}}]'
modifiers=$(printf '%s' "$modifiers" | escape)

mkdir -p "$(dirname "$settings")"
cat > "$settings" <<SETTINGS
[composition]
modifiers="$modifiers"

[configuration]
search\\basic-brute-force\\autoPromoteBest=true

[inputs]
baseScript="$script"

[paths]
packsDirectory="$packs"
replayPath="$replay"

[search]
simulationHorizonMs=12000

[selection]
evaluationTarget=precise-finish-time
simulationBackend=multi-threaded-cpu
SETTINGS
