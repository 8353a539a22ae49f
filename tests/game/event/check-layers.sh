#!/usr/bin/env bash
# The event characters' layers: the parts a character owns (its tint) are handed what they
# write to and include neither the character nor its registry; the registry knows nothing of
# the UI scenes' model characters, which the application installs beside it. A character's action
# timeline and its effect track drive the character through the owner interface it implements,
# and include neither the character nor its registry; the effect track, the timeline's part, does
# not reach back into the timeline. The event file readers know the message record from its own
# header and include no speech balloon. Each crossing found is printed.
#
# Usage: check-layers.sh <source root>
set -uo pipefail
cd "$1/game/event" || exit 2

# <extended regular expression of forbidden includes under event/chara/> <files>
includes() {
  local forbidden=$1
  shift
  grep -HnE "^[[:space:]]*#[[:space:]]*include[[:space:]]+\"event/chara/($forbidden)" "$@"
}
parts="src/chara/TintMover.cpp include/event/chara/TintMover.h
  src/chara/CharaActionTimeline.cpp include/event/chara/CharaActionTimeline.h
  src/chara/CharaActionEffectTrack.cpp include/event/chara/CharaActionEffectTrack.h
  include/event/chara/CharaActionOwner.h"
found=$({
  includes 'Chara\.h|CharaRegistry\.h' $parts
  includes 'UiModelCharacters' src/chara/CharaRegistry.cpp include/event/chara/CharaRegistry.h
  includes 'CharaActionTimeline\.h' src/chara/CharaActionEffectTrack.cpp include/event/chara/CharaActionEffectTrack.h
  grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"event/Balloon\.h' src/EventFiles.cpp include/event/EventFiles.h
})
if [ -n "$found" ]; then
  echo "check-layers: an event character's part reaches the character above it:"
  echo "$found"
  exit 1
fi
echo "check-layers: the event characters' parts stay below the character, the file readers below the balloon"
