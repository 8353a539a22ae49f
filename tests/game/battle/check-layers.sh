#!/usr/bin/env bash
# The battle library's layers: model sources include no flow or presentation header and call none
# of the HUD, camera, state, event-command or commentary getters; presentation sources include no
# flow header; the tables in data/ include no other battle layer; the characters (model/chara) and
# the command targets sit below the model's managers, which they neither include nor get from the
# context. Each crossing found is printed.
#
# Usage: check-layers.sh <source root>
set -uo pipefail
cd "$1/game/battle" || exit 2

# <folder under src/ and include/battle/> <extended regular expression of forbidden includes>
crossings() {
  local layer=$1 forbidden=$2
  grep -rHnE "^[[:space:]]*#[[:space:]]*include[[:space:]]+\"battle/($forbidden)" "src/$layer" "include/battle/$layer"
}
found=$({
  crossings model 'flow/|presentation/'
  crossings presentation 'flow/'
  crossings data 'flow/|model/|presentation/'
  grep -rHnE -- '(->|\.)(getHudMgr|getCameraMgr|getStateMgr|getEventCmd|getLiveMgr)\(\)' src/model include/battle/model
  managers='BtlTimeline|BtlBoss|BtlEtherMgr|BtlFieldActMgr|BtlDamageMgr|BtlPartyList|BtlHelpMgr|damage/'
  grep -rHnE "^[[:space:]]*#[[:space:]]*include[[:space:]]+\"battle/model/($managers)" \
    src/model/chara include/battle/model/chara src/model/BtlCmdSelect.cpp include/battle/model/BtlCmdSelect.h
  grep -rHnE -- '(->|\.)get(Timeline|Boss|EtherMgr|FieldActMgr|DamageMgr|PartyList|HelpMgr)\(\)' \
    src/model/chara include/battle/model/chara src/model/BtlCmdSelect.cpp include/battle/model/BtlCmdSelect.h
})
if [ -n "$found" ]; then
  echo "check-layers: a battle source reaches a layer above its own:"
  echo "$found"
  exit 1
fi
echo "check-layers: model, presentation and data stay in their layers, and the characters below the managers"
