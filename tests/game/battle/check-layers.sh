#!/usr/bin/env bash
# The battle library's layers: model sources include no flow or presentation header and call none
# of the mode's HUD, camera, state, event-command or commentary getters; presentation sources
# include no flow header; the tables in data/ include only tables. A line of the exceptions file
# ("<file> <included header or called getter>") names a crossing still to be cut: the check fails
# on a crossing the file does not name, and on a named one that is gone, so the file only shrinks.
#
# Usage: check-layers.sh <source root> <exceptions file>
set -uo pipefail
root=$1
exceptions=$(realpath "$2")
cd "$root/game/battle" || exit 2

found=$(mktemp)
trap 'rm -f "$found"' EXIT

# <folder under src/ and include/battle/> <extended regular expression of forbidden includes>
crossings() {
  local layer=$1 forbidden=$2
  grep -rHoE "^[[:space:]]*#[[:space:]]*include[[:space:]]+\"battle/($forbidden)[^\"]*\"" \
    "src/$layer" "include/battle/$layer" 2>/dev/null |
    sed -E 's/:[[:space:]]*#[[:space:]]*include[[:space:]]+"([^"]+)"/ \1/'
}
{
  crossings model 'flow/|presentation/'
  crossings presentation 'flow/'
  crossings data 'flow/|model/|presentation/'
  grep -rHoE -- '(->|\.)(getHudMgr|getCameraMgr|getStateMgr|getEventCmd|getLiveMgr)\(\)' \
    src/model include/battle/model | sed -E 's/:(->|\.)/ /'
} | sort -u > "$found"

status=0
while read -r line; do
  grep -qxF -- "$line" <(grep -vE '^(#|$)' "$exceptions") || { echo "check-layers: new crossing: $line"; status=1; }
done < "$found"
while read -r line; do
  grep -qxF -- "$line" "$found" || { echo "check-layers: gone, remove it from the exceptions: $line"; status=1; }
done < <(grep -vE '^(#|$)' "$exceptions")
[ $status -eq 0 ] && echo "check-layers: $(wc -l < "$found") crossings, each still named in the exceptions"
exit $status
