#!/usr/bin/env bash
# The battle library's layers: model sources include no flow or presentation header and call none
# of the HUD, camera, state, event-command or commentary getters; presentation sources include no
# flow header; the tables in data/ include no other battle layer; the characters (model/chara) and
# the command targets sit below the model's managers, which they neither include nor get from the
# context. The characters (the manager's own files aside), their actions and reactions, the
# command targets, the skill effects and the battle result reach the battle's characters through
# the roster the context hands out, and neither include the character manager nor get it.
# The characters (their manager too) aim through the target selection and start their skill
# effect files through the skill-effect player the context hands out: they include neither the
# command selection nor the skill effects, and call neither.
# The characters hold their actions through the action's base and queue (BtlCharaAction.h) and
# get the kinds from the factory the context hands out: no character file and neither the base
# nor the queue includes the kinds of action (BtlCharaActions.h) or names one.
# The HUD's parts read their layouts through what the view hands out (the skill menu reads the
# first menu's cursor through what the manager installs), and neither include the HUD manager
# nor get it.
# Each crossing found is printed.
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
  roster_users=$(ls src/model/chara/*.cpp include/battle/model/chara/*.h | grep -v 'BtlCharaMgr')
  roster_users="$roster_users src/model/BtlCmdSelect.cpp src/model/BtlSkillEffect.cpp src/model/BattleResult.cpp"
  grep -HnE "^[[:space:]]*#[[:space:]]*include[[:space:]]+\"battle/model/chara/BtlCharaMgr\.h" $roster_users
  grep -HnE -- '(->|\.)getCharaMgr\(\)|BtlCharaMgr::' $roster_users
  grep -rHnE "^[[:space:]]*#[[:space:]]*include[[:space:]]+\"battle/model/(BtlCmdSelect|BtlSkillEffect)\.h" \
    src/model/chara include/battle/model/chara
  grep -rHnE -- '(->|\.)getCmdSelect\(\)|BtlCmdSelect::|btlskill::[a-z][A-Za-z]*\(' src/model/chara include/battle/model/chara
  chara_files=$(ls src/model/chara/BtlChara*.cpp include/battle/model/chara/BtlChara*.h | grep -vE 'BtlCharaActions\.')
  grep -HnE "^[[:space:]]*#[[:space:]]*include[[:space:]]+\"battle/model/chara/BtlCharaActions\.h" $chara_files
  grep -HnE -- 'BtlCharaAction(Skill|Wait|Change|Escape)\b|makeBtlCharaAction\(' $chara_files
  hud_parts=$(ls src/presentation/hud/*.cpp include/battle/presentation/hud/*.h | grep -vE 'BtlHudMgr')
  grep -HnE "^[[:space:]]*#[[:space:]]*include[[:space:]]+\"battle/presentation/hud/BtlHudMgr\.h" $hud_parts
  grep -HnE -- '(->|\.)getHudMgr\(\)|BtlHudMgr::(k[A-Z]|attachPane)' $hud_parts
})
if [ -n "$found" ]; then
  echo "check-layers: a battle source reaches a layer above its own:"
  echo "$found"
  exit 1
fi
echo "check-layers: model, presentation and data stay in their layers, and the characters below the managers"
