#!/bin/sh
# Starts the window program once in a virtual X display with software GL and
# settings of its own: it must create the window, quit and exit 0, with no
# warning on the way. With "fifo", the settings file is a FIFO nothing
# writes to: the window must start all the same and leave it as it is (on
# the offscreen platform, which draws nothing: only the start matters). With
# "stored", the settings file holds scripts and targets (one not in the form
# the window writes, and no defaults): the start and the exit must leave it
# byte for byte as it was, and write it not at all.
#   run-smoke-test.sh <Quenwick> <scratch folder> [fifo|stored]
set -eu
program=$1
home=$2
settings_file=${3:-}
rm -rf "$home"
mkdir -p "$home/config" "$home/runtime"
chmod 700 "$home/runtime"
export XDG_CONFIG_HOME="$home/config"
export XDG_RUNTIME_DIR="$home/runtime"
export QT_QPA_PLATFORM=xcb
export LIBGL_ALWAYS_SOFTWARE=1
if [ "$settings_file" = fifo ]; then
  mkdir -p "$home/config/Quenwick"
  mkfifo "$home/config/Quenwick/Quenwick.conf"
  # A window that blocks on the FIFO would never quit.
  QT_QPA_PLATFORM=offscreen timeout 120 "$program" --qml-smoke-test
  test -p "$home/config/Quenwick/Quenwick.conf"
  exit 0
fi
if [ "$settings_file" = stored ]; then
  mkdir -p "$home/config/Quenwick"
  stored="$home/config/Quenwick/Quenwick.conf"
  cp "$(dirname "$0")/stored-settings.conf" "$stored"
  # A rewrite renames a new file over the old one: another inode, another time.
  before=$(stat -c '%i %y' "$stored")
  QT_QPA_PLATFORM=offscreen timeout 120 "$program" --qml-smoke-test
  cmp "$(dirname "$0")/stored-settings.conf" "$stored"
  test "$(stat -c '%i %y' "$stored")" = "$before"
  exit 0
fi
exec xvfb-run -a "$program" --qml-smoke-test
