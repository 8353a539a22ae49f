#!/usr/bin/env bash
# The field library's layers: the notices (icons, marquee, advertise core) know the field's
# characters only as the icon targets they are handed, and the running field only through the
# host the field fills (the bridge, which is that higher side and may reach anything); the
# parts below the states (fades, effects, camera, brains, sky, sound) read the front state's
# id from the query the state core installs and include no state header (their bridges aside).
# The characters include no state, gimmick or world-running header (the element core, the world,
# its event bridge): what they need of the world is the stage and its facts.
# The brains drive the character they are given and know no player of their own, nor the
# camera services the field gives the camera library.
# The effects read the characters through the reads the characters install, and include none.
# The gimmicks ask for their states through the requests the state core installs and include no
# state header, nor the world that runs them; a gimmick's behaviours know their gimmick only
# through the gimmick interface, not its base class.
# The data tables hand the characters their entries and never make or find characters, and
# reach the gimmicks' saved marks only through the marks they are handed.
# The world, its battle hooks and the notices' bridge ask the state stack through the requests the
# state core installs (and read the front state's id), and include no state core; the world (its
# bridges aside) asks the running mode through the mode link and includes no mode core.
# The state core makes the dungeon states and asks them nothing: a mission's dungeon set comes
# from the lookup beside them.
# The event commands' hold on the player's place is installed by the field mode, not the world it
# describes, and asks the mode link whether a field mode runs.
# An NPC's message list finds its speaker through the finder it is handed, not in the character
# core that builds balloons from it.
# The characters make their brains through the factory the field mode installs, and include
# neither the field's brain maker nor its brain kinds.
# The camera data opens the map's parameter document itself (the reader sits with the data
# tables) and applies the whole file only through the load the full world installs: the camera
# includes no parameter file nor stage of the world.
# A gimmick reaction's components see the stream that runs them only as the reaction interface
# beside their base, and include no stream.
# The world makes neither host its conversation camera and event executor call: the field mode
# hands them in, and the world includes neither bridge nor the mode's maker.
# Each crossing found is printed.
#
# Usage: check-layers.sh <source root>
set -uo pipefail
cd "$1/game/field" || exit 2

# <files> <extended regular expression of forbidden includes under field/>
includes() {
  local forbidden=$1
  shift
  grep -HnE "^[[:space:]]*#[[:space:]]*include[[:space:]]+\"field/($forbidden)" "$@"
}
notices=$(ls src/notices/*.cpp include/field/notices/*.h | grep -v FMAdvertiseBridge)
below_states=$(ls src/{fade,effect,camera,brain,sky,sound}/*.cpp include/field/{fade,effect,camera,brain,sky,sound}/*.h |
  grep -v 'Bridge\.')
characters=$(ls src/character/*.cpp include/field/character/*.h)
brains=$(ls src/brain/*.cpp include/field/brain/*.h)
tables=$(ls src/data/*.cpp include/field/data/*.h)
world=$(ls src/world/*.cpp include/field/world/*.h | grep -v 'Bridge\.')
world_side=$(ls src/world/*.cpp include/field/world/*.h src/battle/FMBattleHooks.cpp src/notices/FMAdvertiseBridge.cpp)
found=$({
  includes 'character/FM(ICharacter|CharacterCore|Player|Npc|Enemy|Object)|brain/|states/|world/|gimmick/' $notices
  grep -HnE -- 'FMGlobal::(getCharacterCore|getPlayer|getGimmickManager)\(' $notices
  includes 'states/' $below_states
  includes 'character/FMPlayer|camera/FMCameraServices' $brains
  includes 'character/' $(ls src/effect/*.cpp include/field/effect/*.h)
  includes 'states/|world/(FMElementCore|FMWorld\.)|mode/FMCore' $(ls src/gimmick/*.cpp include/field/gimmick/*.h)
  includes 'gimmick/FMGimmickBase\.h' $(ls src/gimmick/FMGimmickBehavior*.cpp include/field/gimmick/FMGimmickBehavior*.h \
    include/field/gimmick/FMIGimmickBehaviorComponent.h)
  includes 'character/FMCharacterCore|states/|gimmick/|world/(FMElementCore|FMWorld\.)' $tables
  includes 'states/|gimmick/|world/(FMElementCore|FMElementEvent|FMWorld\.|FMWorldEvent)' $characters
  grep -HnE -- 'FMStateCore::getInstance\(' $below_states
  includes 'states/FMStateCore' $world_side
  grep -HnE -- 'FMStateCore::' $world_side
  includes 'mode/FMCore\.' $world
  includes 'brain/FMBrain(Factory|Kinds)' $characters
  includes 'item/FMStateGimmickReactMainStream' src/item/FMGimmickReactComponents.cpp \
    include/field/item/FMGimmickReactComponents.h include/field/item/FMGimmickReactComponentBase.h
  includes 'world/(FMFieldParamFile|FMStage\.)' src/camera/FMFieldCameraData.cpp include/field/camera/FMFieldCameraData.h
  includes 'camera/FMCameraHelperBridge|world/FMWorldEventBridge|mode/FMFieldWorldHosts' $world
  grep -HnE -- 'FMCore::' $world
  grep -HnE -- 'FMState(Enter|Exit)Dungeon::' src/states/*.cpp
  includes 'event/FMEventPlayerPlacement' $world
  includes 'mode/FMCore\.' src/event/FMEventPlayerPlacement.cpp
  includes 'character/FMCharacterCore' src/character/FMNpcMessages.cpp include/field/character/FMNpcMessages.h
})
if [ -n "$found" ]; then
  echo "check-layers: a field source reaches a layer above its own:"
  echo "$found"
  exit 1
fi
echo "check-layers: the field's notices stay below its characters and states, its lower parts below the states"
