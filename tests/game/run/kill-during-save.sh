#!/usr/bin/env bash
# A save killed half-written leaves the earlier save loadable. The first run (save-twice.input)
# saves at map 0's save point into the first file, steps aside and saves over that file again;
# the preloaded kill-on-save-write library writes half of the second save's temporary file and
# kills the game with SIGKILL. The second run, over the same Documents folder, continues from the
# title: the file loads and the field comes back where the first save stood, not the second.
#
# Usage: kill-during-save.sh --game <nerith> --data <demo data folder> --preload <library>
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
game=""
data=""
preload=""
while [ $# -ge 2 ]; do
  case "$1" in
    --game) game=$2 ;;
    --data) data=$2 ;;
    --preload) preload=$2 ;;
    *) echo "kill-during-save: unknown option $1" >&2; exit 2 ;;
  esac
  shift 2
done
[ -n "$game" ] && [ -n "$data" ] && [ -f "$preload" ] || { echo "kill-during-save: see the usage at the top" >&2; exit 2; }

documents=$(mktemp -d "${TMPDIR:-/tmp}/nerith-kill.XXXXXX")
trap 'rm -rf "$documents"' EXIT
saves="$documents/MarlQuint/NERITH/SAVEDATA"
run=(bash "$here/run-game.sh" --game "$game" --data "$data" --documents "$documents" --seed 7 --fps 0)
fail() { echo "kill-during-save: $*"; ls -l "$saves" 2>/dev/null; exit 1; }

# Sanitizer runtimes want to come first among the preloaded libraries; this one does not need to.
"${run[@]}" --input "$here/save-twice.input" --frames 1800 --exit 137 --timeout 180 \
  --env "LD_PRELOAD=$preload" --env NERITH_KILL_ON_SAVE_WRITE=2 \
  --env "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" ||
  fail "the run with two saves did not end by SIGKILL"
[ "$(stat -c %s "$saves/GAMEDATA00.pcsave" 2>/dev/null)" = 768000 ] || fail "the first save's file is not whole"
temporary_size=$(stat -c %s "$saves/GAMEDATA00.pcsave.tmp" 2>/dev/null || echo none)
[ "$temporary_size" = 384000 ] || fail "the kill did not come halfway through the second save (temporary file: $temporary_size)"

"${run[@]}" --input "$here/continue.input" --frames 800 \
  --expect "continue offered (a save file exists)" --expect "nerith: last entry decided: loadgame" \
  --expect "nerith: field map reached at frame" --expect "map 0 (FIELDMAP_S01_M_CENTER), player at (0, 0, -500)" ||
  fail "Continue did not bring back the first save"
[ ! -e "$saves/GAMEDATA00.pcsave.tmp" ] || fail "the half-written temporary file was left behind"
echo "kill-during-save: the save killed halfway left the first one loadable"
