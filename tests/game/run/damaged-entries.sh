#!/usr/bin/env bash
# Runs run-game.sh on a demo data set of its own whose named pack entries are damaged (written by
# nerith-damaged-demodata with the project's pack writer), so a run meets files a bad copy or a
# careless edit left behind. With --document-text the Documents folder starts with a file of that
# text (such as a damaged achievements file). The set is written into a temporary folder, removed
# afterwards.
#
# Usage: damaged-entries.sh --writer <nerith-damaged-demodata> --entry PATH=DAMAGE [--entry ...]
#                           [--document-text PATH TEXT]... <run-game.sh option>...
#   PATH=DAMAGE as nerith-damaged-demodata takes it; a document PATH is below the Documents
#   folder (such as MarlQuint/NERITH/achievements.txt), TEXT is written as printf's format.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
writer=""
entries=()
documents=()
while [ $# -gt 0 ]; do
  case "$1" in
    --writer) writer=$2; shift 2 ;;
    --entry) entries+=("$2"); shift 2 ;;
    --document-text) documents+=("$2" "$3"); shift 3 ;;
    *) break ;;
  esac
done
[ -x "$writer" ] && [ ${#entries[@]} -gt 0 ] || { echo "damaged-entries: see the usage at the top" >&2; exit 2; }
data=$(mktemp -d "${TMPDIR:-/tmp}/nerith-damaged.XXXXXX")
trap 'rm -rf "$data"' EXIT
"$writer" "$data" "${entries[@]}" || exit 1
from=()
if [ ${#documents[@]} -gt 0 ]; then
  for ((i = 0; i < ${#documents[@]}; i += 2)); do
    mkdir -p "$data/damaged-documents/$(dirname "${documents[i]}")"
    # shellcheck disable=SC2059
    printf "${documents[i + 1]}" > "$data/damaged-documents/${documents[i]}"
  done
  from=(--documents-from damaged-documents)
fi
bash "$here/run-game.sh" --data "$data" "${from[@]}" "$@"
