#!/usr/bin/env bash
# Runs run-game.sh on a copy of the demo data set whose sound files are broken: one wave bank's
# data file is gone, another bank's header file holds zeros and the title music is cut to its
# first 100 bytes.
#
# Usage: damaged-sound.sh --data <demo data folder> <other run-game.sh option>...
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[ "${1:-}" = --data ] && [ -d "${2:-}" ] || { echo "damaged-sound: see the usage at the top" >&2; exit 2; }
data=$2
shift 2
copy=$(mktemp -d "${TMPDIR:-/tmp}/nerith-sound.XXXXXX")
trap 'rm -rf "$copy"' EXIT
cp -r "$data"/. "$copy"
sound="$copy/Data/x64/Sound"
rm "$sound/SE/bank_se02.wb2"
head -c 616 /dev/zero > "$sound/SE/bank_se03.wh2"
head -c 100 "$data/Data/x64/Sound/BGM/sy_title01.vvs" > "$sound/BGM/sy_title01.vvs"
bash "$here/run-game.sh" --data "$copy" "$@"
