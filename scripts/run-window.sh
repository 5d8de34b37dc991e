#!/bin/sh
# What `make run` starts after writing the demo installed game: the window
# when a display is there, with settings of its own under the build folder
# (never the user's) that point at the demo and search it for a faster
# finish; the debug worker otherwise.
#   scripts/run-window.sh <build folder>
set -eu
build=$(cd "$1" && pwd)
demo="$build/demo"
bin="$build/bin"
settings_home="$build/demo-settings"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  "$bin/quenwick-simulation-debug-worker" "$demo/Packs" "$demo/SmallCircuit.Replay.Gbx" 10000 "$demo/Drive.txt"
  echo
  echo "No display: ran the debug worker on the demo instead of opening the window."
  echo "To open the window on the demo, run 'make run' in a desktop session, or:"
  echo "  XDG_CONFIG_HOME=$settings_home $bin/Quenwick"
  exit 0
fi

# Written once, so what the user changes in the window lasts between runs.
settings="$settings_home/Quenwick/Quenwick.conf"
if [ ! -f "$settings" ]; then
  "$(dirname "$0")/write-demo-settings.sh" "$demo" "$settings"
fi
XDG_CONFIG_HOME="$settings_home" exec "$bin/Quenwick"
