#!/bin/sh
# Starts the window program once in a virtual X display with software GL and
# settings of its own: it must create the window, quit and exit 0, with no
# warning on the way.
#   run-smoke-test.sh <Quenwick> <scratch folder>
set -eu
program=$1
home=$2
rm -rf "$home"
mkdir -p "$home/config" "$home/runtime"
chmod 700 "$home/runtime"
export XDG_CONFIG_HOME="$home/config"
export XDG_RUNTIME_DIR="$home/runtime"
export QT_QPA_PLATFORM=xcb
export LIBGL_ALWAYS_SOFTWARE=1
exec xvfb-run -a "$program" --qml-smoke-test
