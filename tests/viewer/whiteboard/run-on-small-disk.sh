#!/bin/sh
# Runs the whiteboard's full-disk test with its settings on a tmpfs of 6 MiB
# of its own, in a mount namespace (as root, or as a user where user
# namespaces are allowed); exits 77, a skip, where no tmpfs can be mounted.
#   run-on-small-disk.sh <whiteboard_storage_tests>
set -u
tests=$1
if [ "$(id -u)" = 0 ]; then
  namespace="unshare --mount"
else
  namespace="unshare --user --map-root-user --mount"
fi
disk=$(mktemp -d)
trap 'rmdir "$disk"' EXIT
$namespace sh -c 'mount -t tmpfs -o size=6m quenwick-small-disk "$1" || exit 77
QUENWICK_SMALL_DISK="$1" "$2" aFullDiskChangesNothingOnIt' sh "$disk" "$tests"
