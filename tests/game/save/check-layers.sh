#!/usr/bin/env bash
# The save library's layers: the party section (the member records the save keeps) sits below the
# party data manager, which reads those records beside the party tables; the section finds a
# character's slot in the tables itself and includes no manager. Each crossing found is printed.
#
# Usage: check-layers.sh <source root>
set -uo pipefail
cd "$1/game/save" || exit 2

found=$({
  grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"save/party/PartyDataManager\.h' \
    src/party/UserDataParty.cpp include/save/party/UserDataParty.h
  grep -HnE -- 'PartyDataManager::' src/party/UserDataParty.cpp include/save/party/UserDataParty.h
})
if [ -n "$found" ]; then
  echo "check-layers: a save source reaches a layer above its own:"
  echo "$found"
  exit 1
fi
echo "check-layers: the party section stays below the party data manager"
