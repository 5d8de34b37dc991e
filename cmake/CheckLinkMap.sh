#!/bin/bash
# Checks every library of the layer map against what its layer may link:
# a symbol that a library uses must be defined by its own layer, by a layer
# it may link (cmake/LayerMap.cmake) or outside the project. Fails, listing
# each symbol and the layer that defines it, on any other use.
#   CheckLinkMap.sh <link map> <nm>
# The link map has a line per library: <layer>|<archive>|<layers it may link>.
set -euo pipefail
export LC_ALL=C

map=$1
nm=${2:-nm}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

symbols() {
  "$nm" -g --format=posix "$@" | awk '$1 !~ /:$/ && NF >= 2 { print $1 }'
}

layers=()
while IFS='|' read -r layer archive reach; do
  [ -n "$layer" ] || continue
  symbols --defined-only "$archive" >> "$work/defined.$layer"
  symbols --undefined-only "$archive" >> "$work/used.$layer"
  echo "$reach" > "$work/reach.$layer"
  layers+=("$layer")
done < "$map"

for layer in "${layers[@]}"; do
  sort -u -o "$work/defined.$layer" "$work/defined.$layer"
  sort -u -o "$work/used.$layer" "$work/used.$layer"
done
readarray -t layers < <(printf '%s\n' "${layers[@]}" | sort -u)
for layer in "${layers[@]}"; do
  sed "s/\$/ $layer/" "$work/defined.$layer"
done | sort > "$work/owners"

offences=0
checked=0
for layer in "${layers[@]}"; do
  reachable=()
  for reached in $(cat "$work/reach.$layer"); do
    [ -f "$work/defined.$reached" ] && reachable+=("$work/defined.$reached")
  done
  sort -u "${reachable[@]}" > "$work/reachable"
  checked=$((checked + $(wc -l < "$work/used.$layer")))
  # Used, not reachable, yet defined by another layer of the project.
  comm -23 "$work/used.$layer" "$work/reachable" \
    | join - "$work/owners" > "$work/offences" || true
  if [ -s "$work/offences" ]; then
    while read -r symbol owner; do
      echo "  $layer uses $(echo "$symbol" | c++filt) of $owner"
      offences=$((offences + 1))
    done < "$work/offences"
  fi
done

if [ "$offences" -gt 0 ]; then
  echo "link map: $offences uses outside what their layers may link" >&2
  exit 1
fi
echo "link map: $checked symbols used by ${#layers[@]} layers are defined where their layers may link"
