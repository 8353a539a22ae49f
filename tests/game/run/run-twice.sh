#!/usr/bin/env bash
# Runs the game twice through run-game.sh with the same options (a seed among them) and requires
# the two standard outputs to be the same line for line, frame numbers included. Only the
# settings line differs by design (each run writes into a Documents folder of its own), and the
# sound line's peak: the mixer mixes the music as the streaming thread delivers its buffers, so the
# loudest sample of a run that plays several streams depends on that thread's timing.
#
# With --keep FILE first, the second run's standard output is copied to FILE once both runs have
# passed and printed the same lines (other tests read it there instead of playing the run a third
# time); FILE is removed first, so a failed pair leaves none behind.
#
# Usage: run-twice.sh [--keep FILE] <run-game.sh option...>
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
keep=""
if [ "${1:-}" = --keep ]; then
  [ $# -ge 2 ] || { echo "run-twice: --keep needs a file" >&2; exit 2; }
  keep=$2
  shift 2
  rm -f "$keep"
fi
temp=$(mktemp -d "${TMPDIR:-/tmp}/nerith-twice.XXXXXX")
trap 'rm -rf "$temp"' EXIT
for run in first second; do
  bash "$here/run-game.sh" "$@" --stdout-to "$temp/$run" || { echo "run-twice: the $run run failed"; exit 1; }
done
strip() { grep -v '^nerith: settings written to ' "$1" | sed -E 's/^(nerith: sound: .*), peak [-0-9.]+ dB/\1, peak - dB/'; }
if ! diff <(strip "$temp/first") <(strip "$temp/second") > "$temp/diff"; then
  echo "run-twice: the two runs printed different lines"
  cat "$temp/diff"
  exit 1
fi
echo "run-twice: both runs printed the same $(strip "$temp/first" | wc -l) lines"
if [ -n "$keep" ]; then
  cp "$temp/second" "$keep" || { echo "run-twice: the output could not be kept in $keep"; exit 1; }
fi
