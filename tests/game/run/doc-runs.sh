#!/usr/bin/env bash
# Plays the runs whose output the documentation quotes in marked blocks (nerith-doc-blocks, at the
# top of doc-blocks.cpp, describes the markers) and checks every block against what the run printed
# now, or with --update writes the run's lines into the blocks. The documentation is README.md and
# every docs/*.md file below the project folder, wherever the blocks stand in them.
#   first-run-summary       the first command's run (scripts/run.sh: the demo set, 600 frames at
#                           the display's pace, a fresh Documents folder): every line it prints
#   playthrough-milestones  the seeded playthrough (NERITH_SEED=7 NERITH_FPS=0 NERITH_FRAMES=0 and
#                           data/scenario/playthrough.txt): its "nerith: playthrough:" lines
# --playthrough-output FILE takes the playthrough's standard output from FILE instead of playing
# it: CTest passes the output GameRun.PlaythroughRepeatsFrameForFrame kept of the same seeded run,
# which it plays twice already.
#
# Usage: doc-runs.sh --game <nerith> --data <demo data folder> --blocks <nerith-doc-blocks>
#                    --project <project folder> [--playthrough-output FILE] [--update]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
game=""
data=""
blocks=""
project=""
mode=check
playthrough_output=""
while [ $# -gt 0 ]; do
  case "$1" in
    --game) game=$2; shift 2 ;;
    --data) data=$2; shift 2 ;;
    --blocks) blocks=$2; shift 2 ;;
    --project) project=$2; shift 2 ;;
    --playthrough-output) playthrough_output=$2; shift 2 ;;
    --update) mode=update; shift ;;
    *) echo "doc-runs: $1 is not an option (see the usage at the top)" >&2; exit 2 ;;
  esac
done
[ -x "$game" ] && [ -d "$data" ] && [ -x "$blocks" ] && [ -d "$project" ] ||
  { echo "doc-runs: see the usage at the top" >&2; exit 2; }
docs=("$project/README.md")
for file in "$project"/docs/*.md; do
  [ -f "$file" ] && docs+=("$file")
done
temp=$(mktemp -d "${TMPDIR:-/tmp}/nerith-doc-runs.XXXXXX")
trap 'rm -rf "$temp"' EXIT

status=0
bash "$here/run-game.sh" --game "$game" --data "$data" --frames 600 --stdout-to "$temp/first" > "$temp/first.log" ||
  { cat "$temp/first.log"; echo "doc-runs: the first command's run failed"; exit 1; }
"$blocks" "$mode" first-run-summary "$temp/first" "${docs[@]}" || status=1

if [ -n "$playthrough_output" ]; then
  [ -s "$playthrough_output" ] ||
    { echo "doc-runs: $playthrough_output holds no playthrough output (did the run that writes it pass?)"; exit 1; }
  cp "$playthrough_output" "$temp/playthrough"
else
  bash "$here/run-game.sh" --game "$game" --data "$data" --seed 7 --fps 0 --timeout 300 \
    --input "$project/data/scenario/playthrough.txt" --stdout-to "$temp/playthrough" > "$temp/playthrough.log" ||
    { cat "$temp/playthrough.log"; echo "doc-runs: the playthrough failed"; exit 1; }
fi
grep '^nerith: playthrough: ' "$temp/playthrough" > "$temp/milestones"
"$blocks" "$mode" playthrough-milestones "$temp/milestones" "${docs[@]}" || status=1
exit $status
