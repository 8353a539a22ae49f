#!/usr/bin/env bash
# A game pad on the desktop: the seeded run opens its window on an X display of its own (Xvfb) on
# the Vulkan device with the validation layer, an SDL virtual joystick (NERITH_VIRTUAL_PAD) presses
# its south button at the title's prompt at the frame the playthrough presses its key, and the
# title brings its menu in. The run must say so, and its back buffer at the frame the picture test
# holds the title's menu at must match that picture (tests/game/run/pictures/title-menu.png, with
# the regions and tolerance playthrough.pictures gives it), entries and all. Skipped (77) where
# Xvfb cannot start or no Vulkan device can be made.
# Usage: window-pad.sh --game <nerith> --data <demo data> --compare <nerith-imagecompare> --pictures <folder>
set -uo pipefail
game="" data="" compare="" pictures=""
while [ $# -gt 0 ]; do
  case "$1" in
    --game) game=$2 ;;
    --data) data=$2 ;;
    --compare) compare=$2 ;;
    --pictures) pictures=$2 ;;
    *) echo "window-pad: unknown option $1" >&2; exit 2 ;;
  esac
  shift 2
done
manifest="$pictures/playthrough.pictures"
read -r _ name frame shrink tolerance outliers < <(grep -m1 '^picture title-menu ' "$manifest")
[ -n "${outliers:-}" ] || { echo "window-pad: $manifest holds no picture title-menu" >&2; exit 2; }
checks=()
while read -r _ _ check; do
  checks+=(--region "$check")
done < <(grep "^region $name " "$manifest")
temp=$(mktemp -d "${TMPDIR:-/tmp}/nerith-window-pad.XXXXXX")
trap 'rm -rf "$temp"' EXIT
mkdir -p "$temp/dump"
# The playthrough presses its key for the menu at frame 480 and the picture is taken at present 510
# (only that present is rasterized). The pad's button is set at the end of an input update and SDL
# reports it at the next, so it goes down at 479 to reach the game with the key at 480. The pump
# runs on the main thread; frame 480 waits for it to have read the button, however loaded the machine.
bash "$(dirname "$0")/run-game.sh" --game "$game" --data "$data" --xvfb 1600x1000 --seed 7 --frames $((frame + 20)) \
  --timeout 280 --env NERITH_VIRTUAL_PAD=479 --env NERITH_GPU=vulkan --env NERITH_GPU_VALIDATION=1 \
  --env NERITH_GPU_RENDER_FRAMES="$frame" --env NERITH_GPU_DUMP="$temp/dump" --env NERITH_GPU_DUMP_FRAMES="$frame" \
  --expect "nerith: menu entries: newgame config endgame; cursor on newgame" \
  --expect-match "^nerith: graphics: .*, 0 validation errors, 0 display-list faults, 0 draws dropped$" \
  >"$temp/run" 2>&1
status=$?
if [ $status = 77 ] || grep -q "no Vulkan device can be made here" "$temp/run"; then
  echo "window-pad: skipped: $(grep -m1 -E 'skipped|no Vulkan device' "$temp/run")"
  exit 77
fi
if [ $status != 0 ]; then
  cat "$temp/run"
  echo "window-pad: the run failed"
  exit 1
fi
grep '^run-game: ' "$temp/run"
dump=$(printf '%s/dump/frame-%06d.png' "$temp" "$frame")
[ -f "$dump" ] || { echo "window-pad: the run dumped no present $frame"; exit 1; }
"$compare" compare --shrink "$shrink" --tolerance "$tolerance" --max-outliers "$outliers" "${checks[@]}" \
  "$dump" "$pictures/$name.png"
