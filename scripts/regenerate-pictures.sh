#!/usr/bin/env bash
# Makes the picture tests' expected pictures anew after an intended change to what the screens
# show: builds the game, the demo data generator and the picture comparer, writes a fresh demo data
# set, plays each run of tests/game/run/pictures/*.pictures on the Vulkan device as its test does,
# and writes each picture's frame (shrunk as the manifest says) as its expected picture, with the
# Mesa version they were made with in mesa-version.txt. It then checks the manifests' regions on the
# new frames: a region that no longer holds is named, and the command ends with 1. Look at every
# picture written before committing it.
# Usage: scripts/regenerate-pictures.sh [manifest name...]   (such as "playthrough"; default: all)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

build_dir=$(bash "$root/scripts/build.sh" nerith nerith-demodata nerith-imagecompare)
data=$(mktemp -d "${TMPDIR:-/tmp}/nerith-pictures-data.XXXXXX")
trap 'rm -rf "$data"' EXIT
"$build_dir/tools/demodata/nerith-demodata" "$data/demodata" > /dev/null

manifests=()
if [ $# -eq 0 ]; then
  manifests=("$root"/tests/game/run/pictures/*.pictures)
else
  for name in "$@"; do
    manifests+=("$root/tests/game/run/pictures/$name.pictures")
  done
fi
status=0
for manifest in "${manifests[@]}"; do
  echo "== $(basename "$manifest")"
  bash "$root/tests/game/run/pictures.sh" --regenerate --game "$build_dir/game/nerith" --data "$data/demodata" \
    --compare "$build_dir/tools/imagecompare/nerith-imagecompare" --source "$root" --manifest "$manifest" || status=1
done
echo "the expected pictures: $(du -ch "$root"/tests/game/run/pictures/*.png | tail -n 1 | cut -f1) in all"
exit $status
