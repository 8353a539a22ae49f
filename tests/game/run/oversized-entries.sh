#!/usr/bin/env bash
# Runs run-game.sh on a demo data set of its own whose named pack entries are replaced by entries
# of the given size (written by nerith-oversized-demodata with the project's pack writer), so a run
# meets entries too large for their readers. The set is written into a temporary folder, removed
# afterwards.
#
# Usage: oversized-entries.sh --writer <nerith-oversized-demodata> --bytes N --entry PATH [--entry PATH]...
#                             <run-game.sh option>...
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
writer=""
bytes=""
entries=()
while [ $# -gt 0 ]; do
  case "$1" in
    --writer) writer=$2; shift 2 ;;
    --bytes) bytes=$2; shift 2 ;;
    --entry) entries+=("$2"); shift 2 ;;
    *) break ;;
  esac
done
[ -x "$writer" ] && [ -n "$bytes" ] && [ ${#entries[@]} -gt 0 ] || { echo "oversized-entries: see the usage at the top" >&2; exit 2; }
data=$(mktemp -d "${TMPDIR:-/tmp}/nerith-oversized.XXXXXX")
trap 'rm -rf "$data"' EXIT
"$writer" "$data" "$bytes" "${entries[@]}" || exit 1
bash "$here/run-game.sh" --data "$data" "$@"
