#!/bin/sh
# What `make run` starts after writing the demo installed game: the window
# when a display is there, with settings of its own under the build folder
# (never the user's) that point at the demo; the debug worker otherwise.
#   scripts/run-window.sh <build folder>
set -eu
build=$(cd "$1" && pwd)
demo="$build/demo"
bin="$build/bin"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  "$bin/quenwick-simulation-debug-worker" "$demo/Packs" "$demo/SmallCircuit.Replay.Gbx" 10000 "$demo/Drive.txt"
  echo
  echo "No display: ran the debug worker on the demo instead of opening the window."
  echo "To open the window on the demo, run 'make run' in a desktop session, or:"
  echo "  XDG_CONFIG_HOME=$build/run-settings $bin/Quenwick"
  exit 0
fi

settings="$build/run-settings/Quenwick/Quenwick.conf"
# Written once, so what the user changes in the window lasts between runs.
# The base input script is the demo's steering script, one settings string
# with its line breaks escaped.
if [ ! -f "$settings" ]; then
  mkdir -p "$(dirname "$settings")"
  script=$(sed 's/\\/\\\\/g; s/"/\\"/g' "$demo/Steer.txt" | awk '{ printf "%s\\n", $0 }')
  cat > "$settings" <<SETTINGS
[inputs]
baseScript="$script"

[paths]
packsDirectory=$demo/Packs
replayPath=$demo/TurningCircuit.Replay.Gbx
SETTINGS
fi
XDG_CONFIG_HOME="$build/run-settings" exec "$bin/Quenwick"
