#!/usr/bin/env bash
# Runs the game twice through run-game.sh on the Vulkan device with the validation layer, the
# same options (a seed among them) and the presents listed in --frames-rendered rendered and
# dumped, and requires the two runs to dump the same PNG files byte for byte. Skipped (77) where
# no Vulkan device can be made (the run says so on standard error).
#
# Usage: same-pictures.sh --frames-rendered N,M,... [--input-until SCRIPT NAME] <run-game.sh option...>
#   --input-until SCRIPT NAME  plays the input script SCRIPT cut before "# milestone NAME ", so a
#                              run of the playthrough ends once the milestones before NAME are reached
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
frames=""
args=()
script="" until=""
while [ $# -gt 0 ]; do
  case "$1" in
    --frames-rendered) frames=$2; shift 2 ;;
    --input-until) script=$2; until=$3; shift 3 ;;
    *) args+=("$1"); shift ;;
  esac
done
[ -n "$frames" ] || { echo "same-pictures: --frames-rendered N,M,... is required" >&2; exit 2; }
temp=$(mktemp -d "${TMPDIR:-/tmp}/nerith-pictures.XXXXXX")
trap 'rm -rf "$temp"' EXIT
if [ -n "$script" ]; then
  awk -v stop="# milestone $until " 'index($0, stop) == 1 { exit } { print }' "$script" > "$temp/input"
  grep -q '^# milestone ' "$temp/input" || { echo "same-pictures: $script has no milestone before $until" >&2; exit 2; }
  args+=(--input "$temp/input")
fi
for run in first second; do
  mkdir -p "$temp/$run"
  if ! bash "$here/run-game.sh" "${args[@]}" --env NERITH_GPU=vulkan --env NERITH_GPU_VALIDATION=1 \
      --env NERITH_GPU_RENDER_FRAMES="$frames" --env NERITH_GPU_DUMP="$temp/$run" \
      --env NERITH_GPU_DUMP_FRAMES="$frames" --expect " 0 validation errors" --stdout-to "$temp/$run.out" \
      > "$temp/$run.log" 2>&1; then
    if grep -q "no Vulkan device" "$temp/$run.log"; then
      echo "same-pictures: skipped: no Vulkan device here"
      exit 77
    fi
    echo "same-pictures: the $run run failed"
    cat "$temp/$run.log"
    exit 1
  fi
done
expected=$(tr ',' '\n' <<< "$frames" | grep -c .)
# The listed presents, and the back buffer as the run ended (frame-<n>-last.png).
count=$(find "$temp/first" -name 'frame-[0-9]*[0-9].png' | wc -l)
if [ "$count" != "$expected" ]; then
  echo "same-pictures: the first run dumped $count pictures of listed presents, not $expected"
  ls "$temp/first"
  exit 1
fi
count=$(find "$temp/first" -name 'frame-*.png' | wc -l)
status=0
for picture in "$temp"/first/frame-*.png; do
  name=$(basename "$picture")
  if [ ! -f "$temp/second/$name" ]; then
    echo "same-pictures: the second run dumped no $name"
    status=1
  elif ! cmp -s "$picture" "$temp/second/$name"; then
    echo "same-pictures: $name differs between the runs"
    status=1
  fi
done
[ "$status" = 0 ] && echo "same-pictures: both runs dumped the same $count pictures"
exit $status
